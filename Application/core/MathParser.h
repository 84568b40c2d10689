#pragma once

#include <wx/string.h>

#include <vector>

class CMathOperation;

// Evaluates the arithmetic that skins write into their values: numbers, the
// binary operators + - * / % ^, unary minus and parentheses, by the
// shunting-yard method on two explicit stacks (no recursion, so nesting
// depth is bounded only by memory). Errors are logged and make the value 0.
//
// The stacks are class data: not re-entrant, main thread only.
class CMathParser
{
public:
    CMathParser() = delete;

    static double EvaluateDouble(const wxString& expression);
    // EvaluateDouble truncated toward zero; values beyond the int range
    // saturate and a non-number gives 0.
    static int Evaluate(const wxString& expression);

    // A new operator for one of "%()*+-/^_", recorded for deletion at the end
    // of the evaluation; null for any other character.
    static CMathOperation* GetOperation(wxChar ch);

    static bool ShuntOperation(CMathOperation* op);
    static bool ShuntEval();
    static bool PopValue(double& value);
    static bool PopOperation(CMathOperation*& op);

    static std::vector<double> c_ArrayValues;
    static std::vector<CMathOperation*> c_ArrayOperations;
    static std::vector<CMathOperation*> c_ArrayAllOperations;

private:
    static double Calculate(const wxString& expression);
    static void Clear();
};
