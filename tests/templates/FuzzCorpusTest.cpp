// The corpora of the templates' expression and password fuzz targets replayed in every test run. The
// targets set the run's folders, units, silence and current template for themselves; the test puts
// them back.
#include "TemplateTestSupport.h"
#include "common/FuzzReplay.h"
#include "common/ValueScope.h"
#include "core/base/Messages.h"
#include "templates/model/TTemplate.h"

#include <gtest/gtest.h>

extern "C" int FuzzInput_template_expression(const uint8_t* Data, size_t Size);
extern "C" int FuzzInput_template_password(const uint8_t* Data, size_t Size);

TEST(TemplateCorpus, TheExpressionAndPasswordTargetsInputsReplay)
{
    const templtest::ObjsScope objs;
    const templtest::UnitsScope units;
    const ValueScope silent(SilentMode, SilentMode);
    const ValueScope current(Template, Template);
    for (const testsupport::FuzzTarget& target : {
             testsupport::FuzzTarget{"template_expression", FuzzInput_template_expression},
             testsupport::FuzzTarget{"template_password", FuzzInput_template_password},
         })
        testsupport::replayFuzzCorpus(target);
}
