/*
 * Feeds expression texts to the evaluator and checks both the number it returns and the error
 * lines it logs. For each test the fixture swaps in a log target that collects errors. RunCases
 * works through a table and empties the collector after each row, so an error is matched to the
 * expression that raised it. The evaluator's stacks are static and shared by successive
 * evaluations, so the fixture also requires them to be empty when a test ends.
 */
#include "MathParser.h"
#include "CommaLocale.h"
#include "TestSupport.h"

#include <wx/log.h>

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Collects the logger's error lines without their time stamp and prefix.
class ErrorCollector : public wxLog
{
public:
    // In the order logged; TakeErrors hands them over and leaves this empty.
    std::vector<std::string> m_Errors;

protected:
    // Searches for the marker instead of expecting it at the start, because a time stamp comes
    // first: "[0:00:00.012] ERROR: Division by zero" is kept as "Division by zero". Lines of other
    // levels lack the marker and are dropped.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override
    {
        const std::string text = msg.ToStdString();
        const std::string marker = "ERROR: ";
        const size_t pos = text.find(marker);
        if (pos != std::string::npos)
            m_Errors.push_back(text.substr(pos + marker.size()));
    }
};

class MathParserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Collector = new ErrorCollector;
        // The target in force until now is returned and must be kept, since TearDown puts it back.
        m_Previous = wxLog::SetActiveTarget(m_Collector);
        wxLog::EnableLogging(true);
    }
    void TearDown() override
    {
        // The class stacks must be empty between evaluations, whatever failed.
        EXPECT_TRUE(CMathParser::c_ArrayValues.empty());
        EXPECT_TRUE(CMathParser::c_ArrayOperations.empty());
        EXPECT_TRUE(CMathParser::c_ArrayAllOperations.empty());
        // Putting the former target back returns the collector, so it is the collector that is
        // deleted here.
        delete wxLog::SetActiveTarget(m_Previous);
    }
    // Swapping with an empty vector both returns the errors and clears the collector, so the next
    // evaluation starts with none.
    std::vector<std::string> TakeErrors()
    {
        std::vector<std::string> errors;
        errors.swap(m_Collector->m_Errors);
        return errors;
    }

    ErrorCollector* m_Collector = nullptr;
    wxLog* m_Previous = nullptr;
};

// The errors are the complete list in logging order; an empty list means that the expression must
// log nothing.
struct Case
{
    const char* expression;
    double value;
    std::vector<std::string> errors;
};

// Stands outside the fixture, so the way to fetch the errors is passed in. The checks do not stop
// at a failure, and each names its expression, so one bad row does not hide the rest.
void RunCases(const std::vector<Case>& cases, const std::function<std::vector<std::string>()>& takeErrors)
{
    for (const Case& c : cases)
    {
        const double value = CMathParser::EvaluateDouble(c.expression);
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.expression << '"';
        EXPECT_EQ(takeErrors(), c.errors) << '"' << c.expression << '"';
    }
}
} // namespace

// Unary minus binds tighter than the power, so "-2^2" is (-2)^2 = 4. Powers group to the right:
// "2^3^2" is 2^9 = 512. The other operators group to the left: "2*3%4" is 6%4 = 2, not 2*3. A
// second decimal point ends the value without an error, so "1.2.3+1" counts as 1.2+1.
TEST_F(MathParserTest, PrecedenceAssociativityAndUnaryMinus)
{
    RunCases(
        {
            {"1+2*3", 7, {}},     {"(1+2)*3", 9, {}},   {"1-2-3", -4, {}},    {"2/4*8", 4, {}},
            {"2*3%4", 2, {}},     {"10/4", 2.5, {}},    {"2*-3", -6, {}},     {"3 - -2", 5, {}},
            {"--2", 2, {}},       {"-(2+3)", -5, {}},   {"-2^2", 4, {}},      {"2^3^2", 512, {}},
            {"2*(3+4)-5", 9, {}}, {"((((3))))", 3, {}}, {"(2)^(1+1)", 4, {}}, {"  1 +\t2  ", 3, {}},
            {"0.5*4", 2, {}},     {".5*4", 2, {}},      {"1.2.3+1", 2.2, {}}, {"007", 7, {}},
        },
        [this] { return TakeErrors(); });
}

// Modulo cuts both operands to whole numbers first: "7.9%2.5" is 7%2 = 1, not 0.4. The result has
// the sign of the left operand. A fractional or negative exponent gives 0 and logs nothing.
TEST_F(MathParserTest, ModuloAndExponent)
{
    RunCases(
        {
            {"7%3", 1, {}},
            {"-7%3", -1, {}},
            {"7%-3", 1, {}},
            {"7.9%2.5", 1, {}},
            {"2^10", 1024, {}},
            {"2^0", 1, {}},
            {"0^0", 1, {}},
            {"2^0.5", 0, {}},
            {"2^2.5", 0, {}},
            {"2^-1", 0, {}},
            {"1.5^2", 2.25, {}},
            {"-3^3", -27, {}},
        },
        [this] { return TakeErrors(); });
}

// The failed operation counts as 0 and the rest is still worked out: "1/(2-2)*3+1" becomes 0*3+1 =
// 1. "5%0.5" belongs here because its divisor is cut to 0.
TEST_F(MathParserTest, DivisionByZeroGivesZeroAndGoesOn)
{
    RunCases(
        {
            {"1/0", 0, {"Division by zero"}},
            {"1/0+5", 5, {"Division by zero"}},
            {"5%0.5", 0, {"Division by zero"}},
            {"5%0", 0, {"Division by zero"}},
            {"0/0", 0, {"Division by zero"}},
            {"1/(2-2)*3+1", 1, {"Division by zero"}},
        },
        [this] { return TakeErrors(); });
}

// Positions in the messages count from 0, so "1+a" fails at 2. Two numbers with no operator
// between them both stay on the stack, which is why "2(3)" is an error and not a product. A
// missing operand or closing parenthesis logs two lines, first the failed pop and then the wrong
// count.
TEST_F(MathParserTest, MalformedExpressionsLogAndGiveZero)
{
    const std::string count0 = "Number stack has 0 elements after evaluation. Should be 1.";
    const std::string emptyValues = "Stack error. Trying to pop empty number stack";
    RunCases(
        {
            {"", 0, {count0}},
            {"   ", 0, {count0}},
            {"1 2", 0, {"Number stack has 2 elements after evaluation. Should be 1."}},
            {"2(3)", 0, {"Number stack has 2 elements after evaluation. Should be 1."}},
            {"(1+2", 0, {emptyValues, count0}},
            {"-", 0, {emptyValues, count0}},
            {"2-", 0, {emptyValues, count0}},
            {"()", 0, {"Illegal use of binary operator at pos 1 in expression \"()\""}},
            {"1+a", 0, {"Syntax error at pos 2 in expression \"1+a\""}},
            {"12a", 0, {"Syntax error at pos 2 in expression \"12a\""}},
            {"1e5", 0, {"Syntax error at pos 1 in expression \"1e5\""}},
            {"1,5", 0, {"Syntax error at pos 1 in expression \"1,5\""}},
            {"*3", 0, {"Illegal use of binary operator at pos 0 in expression \"*3\""}},
            {"1+*3", 0, {"Illegal use of binary operator at pos 2 in expression \"1+*3\""}},
            {"(+1)", 0, {"Illegal use of binary operator at pos 1 in expression \"(+1)\""}},
            {"(1+)", 0, {"Illegal use of binary operator at pos 3 in expression \"(1+)\""}},
            {")", 0, {"Illegal use of binary operator at pos 0 in expression \")\""}},
            {"(1))", 0, {"Stack error. Trying to pop operation number stack"}},
            {"1)", 0, {"Stack error. Trying to pop operation number stack"}},
        },
        [this] { return TakeErrors(); });

    // A failed evaluation leaves nothing behind for the next one.
    EXPECT_EQ(CMathParser::EvaluateDouble("3"), 3);
}

// "-10/4" is -2.5 and must give -2, where rounding down would give -3. Both int limits must come
// through unchanged, and a malformed text such as "1 2" gives 0.
TEST_F(MathParserTest, WholeNumberResultTruncatesTowardZero)
{
    const struct
    {
        const char* expression;
        int value;
    } cases[] = {
        {"10/4", 2},
        {"-2.5", -2},
        {"-10/4", -2},
        {"0.999", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Beyond the int range the result saturates instead of being undefined.
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2^2000", INT_MAX},
        {"1 2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMathParser::Evaluate(c.expression), c.value) << c.expression;
    TakeErrors();
}

// Values that would trap or be undefined in integer arithmetic.
TEST_F(MathParserTest, HostileNumbersNeverTrap)
{
    // The remainder is 0 on paper, but the matching quotient, 2147483648, does not fit a 32-bit
    // int, which makes the int operation undefined.
    EXPECT_EQ(CMathParser::EvaluateDouble("-2147483648%-1"), 0);
    EXPECT_EQ(CMathParser::Evaluate("-2147483648%-1"), 0);
    EXPECT_EQ(CMathParser::Evaluate("-99999999999%-1"), 0);
    // Only a finite result is asked for here; the exact remainder of operands beyond the int range
    // is left open.
    EXPECT_TRUE(std::isfinite(CMathParser::EvaluateDouble("99999999999%7")));
    EXPECT_TRUE(std::isfinite(CMathParser::EvaluateDouble("7%99999999999")));

    // 400 nines are about 1e400, past the largest double of about 1.8e308, so the text reads as
    // infinity.
    const std::string huge(400, '9');
    EXPECT_TRUE(std::isinf(CMathParser::EvaluateDouble(huge)));
    EXPECT_EQ(CMathParser::Evaluate(huge), INT_MAX);
    // This is 1e-401, below the smallest positive double of about 4.9e-324, so it becomes 0.
    EXPECT_EQ(CMathParser::EvaluateDouble("0." + std::string(400, '0') + "1"), 0);
    // inf - inf is not a number; its whole-number value is 0, not undefined.
    EXPECT_TRUE(std::isnan(CMathParser::EvaluateDouble(huge + "-" + huge)));
    EXPECT_EQ(CMathParser::Evaluate(huge + "-" + huge), 0);
    // Not-a-number counts as 0 in a modulo: on the left it gives 0%5 = 0, on the right it is a
    // zero divisor. Only the second logs, hence the single error expected below.
    EXPECT_EQ(CMathParser::Evaluate("(" + huge + "-" + huge + ")%5"), 0);
    EXPECT_EQ(CMathParser::Evaluate("5%(" + huge + "-" + huge + ")"), 0);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Division by zero"});
}

// Exponents that would loop or recurse for ages when multiplied out one
// factor at a time.
TEST_F(MathParserTest, LargeExponentsAreBounded)
{
    EXPECT_EQ(CMathParser::EvaluateDouble("1^999999999999"), 1);
    EXPECT_EQ(CMathParser::EvaluateDouble("0.5^999999999999"), 0);
    // The exponent is odd and small enough for a double to hold exactly, so the sign must survive.
    EXPECT_EQ(CMathParser::EvaluateDouble("-1^999999999999"), -1);
    EXPECT_TRUE(std::isinf(CMathParser::EvaluateDouble("2^999999999999")));
    const std::string huge(400, '9');
    // An infinite or not-a-number exponent is handled like a fractional one: the result is 0 and
    // nothing is logged.
    EXPECT_EQ(CMathParser::EvaluateDouble("2^" + huge), 0);
    EXPECT_EQ(CMathParser::EvaluateDouble("2^(" + huge + "-" + huge + ")"), 0);
    // The largest power of two that a double holds; a needless extra squaring that reached the
    // result would turn it into infinity.
    EXPECT_DOUBLE_EQ(CMathParser::EvaluateDouble("2^1023"), std::ldexp(1.0, 1023));
    EXPECT_DOUBLE_EQ(CMathParser::EvaluateDouble("2^-1074"), 0);
    EXPECT_TRUE(TakeErrors().empty());
}

// The evaluator keeps its own stacks, so nesting depth is not limited by the
// call stack.
TEST_F(MathParserTest, DeepNestingAndLongTexts)
{
    // An even count, so that many minus signs cancel out and one more makes the result negative.
    const size_t depth = 200000;
    EXPECT_EQ(CMathParser::EvaluateDouble(std::string(depth, '(') + "1" + std::string(depth, ')')), 1);
    EXPECT_EQ(CMathParser::EvaluateDouble(std::string(depth, '-') + "1"), 1);
    EXPECT_EQ(CMathParser::EvaluateDouble(std::string(depth + 1, '-') + "1"), -1);
    EXPECT_EQ(CMathParser::EvaluateDouble(std::string(depth, '(') + "1"), 0);
    // Drops the errors of the unclosed parentheses above, so that the last check speaks for the
    // two chains alone.
    TakeErrors();

    std::string chain = "1";
    for (int i = 0; i < 100000; ++i)
        chain += "+1";
    EXPECT_EQ(CMathParser::EvaluateDouble(chain), 100001);

    // Powers group to the right, so the whole row is pending before the first one can be worked
    // out.
    std::string powers = "1";
    for (int i = 0; i < 100000; ++i)
        powers += "^1";
    EXPECT_EQ(CMathParser::EvaluateDouble(powers), 1);
    EXPECT_TRUE(TakeErrors().empty());
}

// Skins write "." as the decimal point whatever the user's locale; under a
// locale whose separator is "," the numbers must read the same.
TEST_F(MathParserTest, NumbersReadTheSameUnderACommaLocale)
{
    {
        CommaLocale locale;
        ASSERT_TRUE(locale.Ok()) << CommaLocale::Missing();
        // Proves that the comma is really in force; otherwise the checks below would pass without
        // testing anything.
        ASSERT_EQ(wxString::Format("%g", 1.5), "1,5");

        EXPECT_DOUBLE_EQ(CMathParser::EvaluateDouble("1.5*2"), 3);
        EXPECT_DOUBLE_EQ(CMathParser::EvaluateDouble("0.25+1.25"), 1.5);
        EXPECT_EQ(CMathParser::Evaluate("2.5*2"), 5);
    }
    EXPECT_TRUE(TakeErrors().empty());
}
