#pragma once
// The calculator behind every numeric edit box: a typed text such as 72/2 is
// evaluated to 36. Decimal numbers with an optional sign, + - * / ^, the
// postfix !, and round brackets. A text that cannot be evaluated comes back
// cleaned, and then fails to parse as a number.
#include <cstdint>
#include <string>
#include <vector>

enum CalcTokenKind : int32_t
{
    kCalcNumber = 0,
    kCalcPlus = 1,
    kCalcMinus = 2,
    kCalcTimes = 3,
    kCalcDivide = 4,
    kCalcOpen = 5,
    kCalcClose = 6,
    kCalcPower = 8,
    kCalcFactorial = 9,
};

struct SCalcToken
{
    int32_t kind = kCalcNumber;
    // Lowest splits first: + - 1, * / 2, ^ ! 3, brackets 10, numbers 11.
    int32_t priority = 11;
    int32_t used = 0;
    double value = 0.0;
    std::string text;
};

using CalcTokenList = std::vector<SCalcToken*>;

// Failures of ReduceEvaluationOrder (0 is success).
enum : int
{
    kCalcOk = 0,
    kCalcDivisionByZero = 1,
    kCalcCanceled = 2,
    kCalcNoProgress = 3,
};

class CCalculator
{
public:
    // The result written with six decimals, trailing zeros and a trailing
    // point removed; the cleaned input when it cannot be evaluated.
    std::string EvaluateExpression(const std::string& text);

    // Appends to order the operators and numbers of tokens[first, end): the
    // split operator, then its right part, then its left part.
    void BuildEvaluationOrder(CalcTokenList& tokens, CalcTokenList& order, int first, int end);
    // Reduces the order list (a prefix form whose binary operators are
    // followed by their right operand, then their left) to one value.
    int ReduceEvaluationOrder(CalcTokenList& order, double& value);
    // 1 when tokens[position, end) hold different numbers of "(" and ")".
    int HasUnbalancedBrackets(const CalcTokenList& tokens, int position, int end);
};

// 1 when the text is an expression for the calculator; 0 for a plain number,
// an empty text or a text with any other character.
int IsExpressionText(const std::string& text);
std::string EvaluateExpression(const std::string& text);
// Shows the calculator's message for codes 1 to 5; other codes show nothing.
void ReportCalculationError(int code);
// 1 for ! ( ) * + - / ^.
int IsOperatorChar(char c);
