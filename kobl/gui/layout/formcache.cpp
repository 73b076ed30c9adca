#include "gui/layout/formcache.h"
