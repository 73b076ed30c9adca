// Forms compiled from resource sources into a program file, with the file
// layer, text and the forms module started on a windowless screen that a
// test sets to the size it needs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "graphics/text.h"
#include "gui/form/formload.h"
#include "gui/form/guimodule.h"
#include "machine/syswindow.h"
#include "source.h"
#include "stream.h"

class FormTest : public FileTestBase {
 protected:
  // Every source is one resource file's text; the shipped alerts come with.
  // moreModules adds modules to start (KOBL_GRAPHICS for drawing).
  void Start(const std::vector<std::string>& sources, bool withShippedAlerts = true, uint32_t moreModules = 0) {
    const rescomp::BuildSettings settings{"1.00.00", "03/01/10-09:54"};
    std::vector<rescomp::Resource> resources;
    if (withShippedAlerts) resources = rescomp::CompileSourceFile((ResourcesFolder() / "alerts.res").string(), settings);
    for (size_t i = 0; i < sources.size(); ++i) {
      std::vector<rescomp::Resource> more = rescomp::CompileSource(sources[i], "test" + std::to_string(i) + ".res", settings);
      resources.insert(resources.end(), more.begin(), more.end());
    }
    std::vector<uint8_t> file = {'c', 'o', 'd', 'e'};
    const rescomp::Bytes stream = rescomp::AssembleStream(std::move(resources), settings, uint32_t(file.size()));
    file.insert(file.end(), stream.begin(), stream.end());
    SetProgramFile(std::string(file.begin(), file.end()));
    ASSERT_EQ(GUI_Start(KOBL_FILES | KOBL_TEXT | KOBL_FORMS | moreModules), ERR_NONE);
    started_ = true;
    moreModules_ = moreModules;
  }

  void StartWithFile(const std::filesystem::path& source) {
    Start({ReadText(source)});
  }

  void TearDown() override {
    if (started_) KOBL_Stop(KOBL_FORMS | KOBL_TEXT | moreModules_);
    FileTestBase::TearDown();
  }

  static void Screen(int width, int height, int textPercent = 100) {
    ASSERT_TRUE(SYS_ScreenSizeSet(width, height));
    GUI_ScreenChanged();
    ASSERT_EQ(TXT_SetOption(TXT_OPTION_SIZE_PERCENT, textPercent), 0);
  }

  static std::filesystem::path ResourcesFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
  }

  // The shipped bitmaps' source, its pictures named from the resources
  // folder, since the fixture compiles texts without a folder.
  static std::string ShippedBitmaps() {
    std::string text = ReadText(ResourcesFolder() / "bitmaps.res");
    const std::string relative = "\"bitmaps/";
    const std::string absolute = "\"" + (ResourcesFolder() / "bitmaps").string() + "/";
    for (size_t at = text.find(relative); at != std::string::npos; at = text.find(relative, at + absolute.size())) {
      text.replace(at, relative.size(), absolute);
    }
    return text;
  }

  static std::filesystem::path TestFormsFolder() { return std::filesystem::path(__FILE__).parent_path() / "forms"; }

  static std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static const FormControl* Find(const Form& form, FourCharCode tag) {
    for (const FormControl& control : form.controls) {
      if (control.tag == tag) return &control;
    }
    return nullptr;
  }

  bool started_ = false;
  uint32_t moreModules_ = 0;
};

// Loads and frees with the test.
struct LoadedForm {
  Form* form = nullptr;
  ErrCode error = ERR_NONE;
  FormLayoutReport report{};
  LoadedForm(FourCharCode type, uint32_t idOrName, uint32_t options = FORM_LOAD_NO_CACHE, const char* message = nullptr) {
    error = FORM_Load(&form, type, idOrName, options, message, &report);
  }
  ~LoadedForm() { FORM_Free(&form); }
  LoadedForm(const LoadedForm&) = delete;
  LoadedForm& operator=(const LoadedForm&) = delete;
  const Form* operator->() const { return form; }
};
