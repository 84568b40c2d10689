/*
 * Models each operator as an object that pairs its parsing attributes with a virtual Evaluate.
 * Derived classes pass fixed attributes to the base constructor, and all but the parentheses
 * override Evaluate, so callers can work through base pointers.
 */
#pragma once

#include <wx/chartype.h>

// One operator of the expression evaluator. Parentheses use the base, whose
// Evaluate gives 0.
class CMathOperation
{
public:
    enum eAssociativity
    {
        ASSOCIATIVITY_NONE = 0,
        ASSOCIATIVITY_LEFT = 1,
        ASSOCIATIVITY_RIGHT = 2,
    };

    CMathOperation(wxChar op, int precedence, int associativity, bool unary)
        : m_Operator(op), m_Precedence(precedence), m_Associativity(associativity), m_Unary(unary)
    {
    }
    virtual ~CMathOperation() = default;

    // A unary operator gets its operand as `left`; `right` is then 0.
    virtual double Evaluate(double left, double right);

    wxChar m_Operator;
    // Larger numbers bind tighter: with 8 for '*' and 5 for '+', 2+3*4 is 14.
    int m_Precedence;
    int m_Associativity;
    bool m_Unary;
};

class CMathOperationAdd : public CMathOperation
{
public:
    CMathOperationAdd() : CMathOperation('+', 5, ASSOCIATIVITY_LEFT, false) {}
    double Evaluate(double left, double right) override;
};

class CMathOperationSubstract : public CMathOperation
{
public:
    CMathOperationSubstract() : CMathOperation('-', 5, ASSOCIATIVITY_LEFT, false) {}
    double Evaluate(double left, double right) override;
};

class CMathOperationMultiply : public CMathOperation
{
public:
    CMathOperationMultiply() : CMathOperation('*', 8, ASSOCIATIVITY_LEFT, false) {}
    double Evaluate(double left, double right) override;
};

// A zero divisor logs an error and yields 0 instead of infinity.
class CMathOperationDivide : public CMathOperation
{
public:
    CMathOperationDivide() : CMathOperation('/', 8, ASSOCIATIVITY_LEFT, false) {}
    double Evaluate(double left, double right) override;
};

// Both operands are truncated to 32-bit integers first, so 7.9 % 3.5 becomes 7 % 3 = 1.
class CMathOperationModulo : public CMathOperation
{
public:
    CMathOperationModulo() : CMathOperation('%', 8, ASSOCIATIVITY_LEFT, false) {}
    double Evaluate(double left, double right) override;
};

class CMathOperationExponent : public CMathOperation
{
public:
    // Right associativity groups 2^3^2 as 2^(3^2) = 512, not 64.
    CMathOperationExponent() : CMathOperation('^', 9, ASSOCIATIVITY_RIGHT, false) {}
    double Evaluate(double left, double right) override;
};

class CMathOperationUMinus : public CMathOperation
{
public:
    // The character '_' keeps negation distinct from binary '-'. Its precedence exceeds that of
    // '^', so -2^2 groups as (-2)^2 = 4.
    CMathOperationUMinus() : CMathOperation('_', 10, ASSOCIATIVITY_RIGHT, true) {}
    double Evaluate(double left, double right) override;
};

class CMathOperationParenthesisStart : public CMathOperation
{
public:
    // Precedence 0 ranks below every arithmetic operator here.
    CMathOperationParenthesisStart() : CMathOperation('(', 0, ASSOCIATIVITY_NONE, false) {}
};

class CMathOperationParenthesisEnd : public CMathOperation
{
public:
    CMathOperationParenthesisEnd() : CMathOperation(')', 0, ASSOCIATIVITY_NONE, false) {}
};
