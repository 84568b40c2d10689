#include "MathOperation.h"
#include "Log.h"

#include <cmath>
#include <cstdint>

namespace
{
// Truncates toward zero into the 32-bit range. Converting a double outside
// that range (or NaN) to int is undefined, so such values saturate and NaN
// becomes 0.
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Whole exponents up to this size are multiplied out factor by factor; beyond
// it the library's power gives the same value within rounding without
// looping for ages.
const double c_MaxStepExponent = 1024.0;
} // namespace

double CMathOperation::Evaluate(double, double)
{
    return 0;
}

double CMathOperationAdd::Evaluate(double left, double right)
{
    return left + right;
}

double CMathOperationSubstract::Evaluate(double left, double right)
{
    return left - right;
}

double CMathOperationMultiply::Evaluate(double left, double right)
{
    return left * right;
}

double CMathOperationDivide::Evaluate(double left, double right)
{
    if (right == 0)
    {
        CLog::Error("Division by zero");
        return 0;
    }
    return left / right;
}

double CMathOperationModulo::Evaluate(double left, double right)
{
    const int32_t divisor = TruncateToInt32(right);
    if (divisor == 0)
    {
        CLog::Error("Division by zero");
        return 0;
    }
    // In 64 bits the smallest 32-bit value divided by -1 does not trap.
    return static_cast<double>(static_cast<int64_t>(TruncateToInt32(left)) % divisor);
}

double CMathOperationExponent::Evaluate(double base, double exponent)
{
    // Negative exponents give 0, as do exponents with a fraction: stepping
    // down by one from such an exponent ends below zero, and that factor is 0.
    if (std::isnan(exponent) || exponent < 0)
        return 0;
    if (exponent == 0)
        return 1;
    if (std::isinf(exponent) || exponent != std::floor(exponent))
        return 0;
    if (exponent > c_MaxStepExponent)
        return std::pow(base, exponent);
    double result = 1;
    for (double i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

double CMathOperationUMinus::Evaluate(double left, double)
{
    return -left;
}
