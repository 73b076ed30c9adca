#include <gtest/gtest.h>

#include <vector>

#include "form_fixture.h"
#include "gui/layout/formfit.h"
#include "machine/sysinput.h"

namespace {

struct Shown {
  FormFitStep step;
  int32_t percent;
};

// Every report takes 60 ms of the settable clock, so that each layout after
// the first 50 ms is reported.
void Record(void* context, FormFitStep step, int32_t percent) {
  static_cast<std::vector<Shown>*>(context)->push_back(Shown{step, percent});
  SYS_Sleep(60);
}

class FitProgressTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    StartWithFile(TestFormsFolder() / "layout_cases.res");
  }
  std::vector<Shown> shown_;
};

TEST_F(FitProgressTest, AlertsShowTheSearchAndOtherFormsNot) {
  Screen(240, 320);
  const FormFitProgressScope scope({Record, &shown_});
  {
    LoadedForm alert(FCC("ALRT"), FCC("aRem"));
    ASSERT_EQ(alert.error, ERR_NONE);
  }
  ASSERT_GE(shown_.size(), 3u);
  EXPECT_EQ(shown_.front().step, FormFitStep::kOpen);
  EXPECT_EQ(shown_.back().step, FormFitStep::kClose);
  int32_t n = 0;
  bool heightStep = false;
  for (size_t i = 1; i + 1 < shown_.size(); ++i) {
    ASSERT_EQ(shown_[i].step, FormFitStep::kSet);
    ++n;
    // The scale search ends with percentages of 450, the height search goes
    // on with 400: each value is one of the two for its n.
    const int32_t scalePercent = 100 - 450 / (n * n + 5), heightPercent = 100 - 400 / (n * n + 5);
    if (shown_[i].percent != scalePercent) heightStep = true;
    EXPECT_EQ(shown_[i].percent, heightStep ? heightPercent : scalePercent) << "update " << n;
  }
  EXPECT_EQ(shown_[1].percent, 25) << "100 - 450 / 6";
  EXPECT_TRUE(heightStep) << "an alert's height is searched";

  shown_.clear();
  LoadedForm plain(FCC("FORM"), FCC("lGeo"));
  ASSERT_EQ(plain.error, ERR_NONE);
  EXPECT_TRUE(shown_.empty()) << "a form whose height is not searched shows nothing";
}

}  // namespace
