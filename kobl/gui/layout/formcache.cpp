#include "gui/layout/formcache.h"

uint32_t FORM_Fingerprint(const uint8_t* bytes, uint32_t size) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < size; ++i) sum += uint32_t(int32_t(int8_t(bytes[i])));
  return (size * 65536u + sum) ^ 0xAAAAu;
}

bool FORM_CacheGet(const FormCacheKey&, FormCacheFit*) { return false; }

void FORM_CachePut(const FormCacheKey&, const FormCacheFit&) {}
