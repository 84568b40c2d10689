// The evaluator of the arithmetic that skins write into their values.
#include "FuzzSupport.h"
#include "MathParser.h"

#include <climits>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services();
    const wxString text = fuzz::Text(data, size);
    const double value = CMathParser::EvaluateDouble(text);
    const int whole = CMathParser::Evaluate(text);

    // Evaluate is EvaluateDouble truncated toward zero, saturating at the
    // int range; a non-number gives 0.
    int expected = 0;
    if (std::isnan(value))
        expected = 0;
    else if (value >= static_cast<double>(INT_MAX))
        expected = INT_MAX;
    else if (value <= static_cast<double>(INT_MIN))
        expected = INT_MIN;
    else
        expected = static_cast<int>(std::trunc(value));
    if (whole != expected)
        fuzz::Fail("Evaluate differs from EvaluateDouble", std::to_string(value) + " " + std::to_string(whole));
    return 0;
}
