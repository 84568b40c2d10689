/*
 * Turns the text of an arithmetic expression into a number. Calculate scans it once: numbers go
 * onto the value stack, operators through ShuntOperation, which first evaluates the stacked
 * operators that bind at least as tightly. What still waits at the end of the text is evaluated
 * from the top down. The static arrays carry the state between the methods, so Clear has to follow
 * every Calculate, even a failed one; EvaluateDouble sees to that.
 */
#include "MathParser.h"
#include "Log.h"
#include "MathOperation.h"

#include <wx/crt.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

std::vector<double> CMathParser::c_ArrayValues;
std::vector<CMathOperation*> CMathParser::c_ArrayOperations;
// Owns every operator GetOperation made; c_ArrayOperations only borrows them. Operators leave that
// stack when evaluated and ")" never enters it, so deletion cannot go by the stack.
std::vector<CMathOperation*> CMathParser::c_ArrayAllOperations;

namespace
{
// An exponent letter is no part of a number: 1e5 is a syntax error at the e.
bool IsDigit(wxChar ch)
{
    return (ch >= '0' && ch <= '9') || ch == '.';
}

// A number token holds only digits and "."; it is read without regard to the
// locale, since skins always write "." whatever the user's decimal separator.
// The longest leading number counts, so 1.2.3 reads as 1.2; a lone "." is 0.
double ReadNumber(const wxString& token)
{
    const std::string text = token.ToStdString();
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // from_chars leaves value unchanged when the result is out of range, so the text itself has to
    // tell overflow from underflow.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large when the whole part has a digit other than 0, else too small.
        const size_t point = text.find('.');
        const std::string whole = text.substr(0, point);
        return whole.find_first_not_of('0') != std::string::npos ? HUGE_VAL : 0.0;
    }
    if (result.ec != std::errc())
        return 0;
    return value;
}
} // namespace

double CMathParser::EvaluateDouble(const wxString& expression)
{
    const double value = Calculate(expression);
    Clear();
    return value;
}

int CMathParser::Evaluate(const wxString& expression)
{
    const double value = EvaluateDouble(expression);
    // NaN is tested first since it compares false with both limits. The limits come before the
    // cast because converting a double outside the int range is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

double CMathParser::Calculate(const wxString& expression)
{
    const wchar_t* exprText = expression.wc_str();
    enum
    {
        TOKEN_START,
        TOKEN_NUMBER,
        TOKEN_OPERATION,
    } previous = TOKEN_START;
    wxChar previousOperator = 0;
    bool inNumber = false;
    size_t numberStart = 0;

    const size_t length = expression.length();
    for (size_t pos = 0; pos < length; ++pos)
    {
        const wxChar ch = expression[pos];
        if (inNumber)
        {
            if (IsDigit(ch))
                continue;
            // White space ends a number, so "1 2" leaves two values on the stack and fails the
            // count at the end.
            if (wxIsspace(ch))
            {
                c_ArrayValues.push_back(ReadNumber(expression.Mid(numberStart, pos - numberStart)));
                inNumber = false;
                previous = TOKEN_NUMBER;
                continue;
            }
            CMathOperation* op = GetOperation(ch);
            if (!op)
            {
                CLog::ErrorArgs(L"Syntax error at pos %i in expression \"%s\"", static_cast<int>(pos),
                                exprText);
                return 0;
            }
            // The number is stacked before the operator is shunted, as shunting may need it: in
            // 2*3+4 the + evaluates 2*3 while 4 is still unread.
            c_ArrayValues.push_back(ReadNumber(expression.Mid(numberStart, pos - numberStart)));
            inNumber = false;
            if (!ShuntOperation(op))
                return 0;
            previous = TOKEN_OPERATION;
            previousOperator = ch;
            continue;
        }

        CMathOperation* op = GetOperation(ch);
        if (op)
        {
            // An operand is due at the start and after any operator but ")", which closes a value.
            // So the minus in 2*-3 is unary and the one in (2)-3 is binary.
            if (previous == TOKEN_START || (previous == TOKEN_OPERATION && previousOperator != ')'))
            {
                if (ch == '-')
                {
                    // The binary minus made above goes unused but stays recorded, so Clear still
                    // deletes it.
                    op = GetOperation('_');
                }
                else if (ch != '(')
                {
                    CLog::ErrorArgs(L"Illegal use of binary operator at pos %i in expression \"%s\"",
                                    static_cast<int>(pos), exprText);
                    return 0;
                }
            }
            if (!ShuntOperation(op))
                return 0;
            previous = TOKEN_OPERATION;
            previousOperator = ch;
        }
        else if (IsDigit(ch))
        {
            inNumber = true;
            numberStart = pos;
        }
        else if (!wxIsspace(ch))
        {
            CLog::ErrorArgs(L"Syntax error at pos %i in expression \"%s\"", static_cast<int>(pos), exprText);
            return 0;
        }
    }
    if (inNumber)
        c_ArrayValues.push_back(ReadNumber(expression.Mid(numberStart)));

    // The right operand comes off first: for 7-2, first is 2 and second is 7. When an operand is
    // missing, as in "1+", the loop stops with no value left and the count below gives 0.
    while (!c_ArrayOperations.empty())
    {
        double first = 0;
        if (!PopValue(first))
            break;
        CMathOperation* op = nullptr;
        PopOperation(op);
        if (op->m_Unary)
        {
            c_ArrayValues.push_back(op->Evaluate(first, 0));
            continue;
        }
        double second = 0;
        if (!PopValue(second))
            break;
        // A "(" left open takes two values and gives 0.
        c_ArrayValues.push_back(op->Evaluate(second, first));
    }

    if (c_ArrayValues.size() != 1)
    {
        CLog::ErrorArgs(L"Number stack has %d elements after evaluation. Should be 1.",
                        static_cast<int>(c_ArrayValues.size()));
        return 0;
    }
    return c_ArrayValues.back();
}

void CMathParser::Clear()
{
    c_ArrayValues.clear();
    c_ArrayOperations.clear();
    for (CMathOperation* op : c_ArrayAllOperations)
        delete op;
    c_ArrayAllOperations.clear();
}

CMathOperation* CMathParser::GetOperation(wxChar ch)
{
    CMathOperation* op = nullptr;
    switch (ch)
    {
    case '%':
        op = new CMathOperationModulo;
        break;
    case '(':
        op = new CMathOperationParenthesisStart;
        break;
    case ')':
        op = new CMathOperationParenthesisEnd;
        break;
    case '*':
        op = new CMathOperationMultiply;
        break;
    case '+':
        op = new CMathOperationAdd;
        break;
    case '-':
        op = new CMathOperationSubstract;
        break;
    case '/':
        op = new CMathOperationDivide;
        break;
    case '^':
        op = new CMathOperationExponent;
        break;
    case '_':
        op = new CMathOperationUMinus;
        break;
    default:
        return nullptr;
    }
    c_ArrayAllOperations.push_back(op);
    return op;
}

bool CMathParser::ShuntOperation(CMathOperation* op)
{
    if (op->m_Operator == '(')
    {
        c_ArrayOperations.push_back(op);
        return true;
    }
    if (op->m_Operator == ')')
    {
        // Evaluates back to the matching "(", which is dropped along with this ")". In (1+2)*3
        // that leaves 3 as a plain value before the * arrives. A ")" without a partner runs the
        // stack empty and fails.
        for (;;)
        {
            if (c_ArrayOperations.empty())
            {
                CLog::Error("Stack error. Trying to pop operation number stack");
                return false;
            }
            if (c_ArrayOperations.back()->m_Operator == '(')
            {
                c_ArrayOperations.pop_back();
                return true;
            }
            if (!ShuntEval())
                return false;
        }
    }
    // "(" on the stack has precedence 0, so no operator pops past it.
    const bool right = op->m_Associativity == CMathOperation::ASSOCIATIVITY_RIGHT;
    while (!c_ArrayOperations.empty())
    {
        const int top = c_ArrayOperations.back()->m_Precedence;
        // On equal precedence a left-associative operator lets the stacked one go first, which
        // makes 8-3-2 into 5-2 = 3. A right-associative one is stacked above its equal and so is
        // evaluated before it.
        if (right ? top <= op->m_Precedence : top < op->m_Precedence)
            break;
        if (!ShuntEval())
            return false;
    }
    c_ArrayOperations.push_back(op);
    return true;
}

// Applies the top operator to the top values and stacks the result. A failure may already have
// taken a value or an operator off; nothing puts it back, since false makes Calculate give up.
bool CMathParser::ShuntEval()
{
    double right = 0;
    if (!PopValue(right))
        return false;
    CMathOperation* op = nullptr;
    if (!PopOperation(op))
        return false;
    if (op->m_Unary)
    {
        c_ArrayValues.push_back(op->Evaluate(right, 0));
        return true;
    }
    double left = 0;
    if (!PopValue(left))
        return false;
    c_ArrayValues.push_back(op->Evaluate(left, right));
    return true;
}

// On an empty stack value keeps what it held.
bool CMathParser::PopValue(double& value)
{
    if (c_ArrayValues.empty())
    {
        CLog::Error("Stack error. Trying to pop empty number stack");
        return false;
    }
    value = c_ArrayValues.back();
    c_ArrayValues.pop_back();
    return true;
}

bool CMathParser::PopOperation(CMathOperation*& op)
{
    if (c_ArrayOperations.empty())
    {
        CLog::Error("Stack error. Trying to pop operation number stack");
        return false;
    }
    op = c_ArrayOperations.back();
    c_ArrayOperations.pop_back();
    return true;
}
