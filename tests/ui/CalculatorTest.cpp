/*
 * Checks the calculator from two sides: whole texts go through EvaluateExpression, while
 * hand-built token lists go straight to the CCalculator stages that order and reduce them. Text
 * that can't be calculated is expected back as text instead of a result, so many cases expect
 * their own input. Tests that may raise a message box first create a BoxRecorder, whose modal hook
 * answers the box and stores what it showed. The hook is shared through CDialog, so only one
 * recorder may live at a time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CMsgDlg.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/controls/Calculator.h"

namespace {

// Records the message boxes shown and answers them with a chosen button.
class BoxRecorder
{
public:
    // The hook captures this, so the recorder must stay alive and in place until its destructor
    // clears the hook.
    explicit BoxRecorder(int answer)
    {
        TestApp();
        CDialog::SetModalHook([this, answer](CDialog& dlg) {
            auto* box = dynamic_cast<CMsgDlg*>(&dlg);
            // A fatal assertion leaves only the lambda, so a dialog of another type fails the test
            // without being recorded or answered.
            ASSERT_NE(box, nullptr);
            captions.push_back(box->caption);
            texts.push_back(box->question.empty() ? box->message : box->message + "\n" + box->question);
            icons.push_back(box->iconId);
            if (answer == IDOK)
                box->OnOK();
            else
                box->OnCancel();
        });
    }
    ~BoxRecorder() { CDialog::SetModalHook(nullptr); }
    std::vector<std::string> captions, texts;
    std::vector<int> icons;
};

} // namespace

TEST(Calculator, Results)
{
    // The table fixes the grammar. Powers group from the left, so 2^3^2 is 8^2 = 64, and a
    // factorial takes the power before it, so 2^3! is 8! = 40320, yet 2*3! is 12. A leading minus
    // belongs to the number, hence -2^2 gives 4. Factorial operands lose their fraction: 3.7! is
    // 3! = 6. Results are rounded to six decimals and trailing zeros dropped, which turns
    // -1/3000000 into -0.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"72/2", "36"},
        {"10/4", "2.5"},
        {"1/3", "0.333333"},
        {"2/3", "0.666667"},
        {"-1/3", "-0.333333"},
        {"2^3^2", "64"},
        {"2^3!", "40320"},
        {"2*3!", "12"},
        {"3!+1", "7"},
        {"(1+2)!", "6"},
        {"-2^2", "4"},
        {"1,5*2", "3"},
        {"12/0", "12/0"},
        {"((5))", "5"},
        {"(1)+(2)", "3"},
        {"2(3)", "2(3)"},
        {"5 =", "5"},
        {"5= ", "5="},
        {"1.2.3+1", "1.2.3+1"},
        {"", ""},
        {"=", "="},
        {"+", "0"},
        {"()", "0"},
        {"8-3-2", "3"},
        {"2+3*4", "14"},
        {"2*3+4", "10"},
        {"2*(3+4)", "14"},
        {"2*-3", "-6"},
        {"1--1", "2"},
        {"(2)-3", "(2)-3"},
        {"3!-1", "3!-1"},
        {"100", "100"},
        {"0", "0"},
        {"2.50", "2.5"},
        {".5+.5", "1"},
        {"-.5*2", "-1"},
        {"3.7!", "6"},
        {"-3!", "1"},
        {"0!", "1"},
        {"1 0 0 / 4", "25"},
        {"7*", "7*"},
        {"*7", "*7"},
        {"1+1=", "2"},
        {"1+a", "1+a"},
        {"1 + x =", "1+x"},
        {"(1+2", "(1+2"},
        {"4/3*3", "4"},
        {"1/8", "0.125"},
        {"1/3000000", "0"},
        {"-1/3000000", "-0"},
        {"0.0000006", "0.000001"},
        {"0.0000004", "0"},
        {"2^0.5", "1.414214"},
        {"10^400", "inf"},
        {"0-10^400", "-inf"},
        {"999!", "inf"},
        {"1\t+1", "1\t+1"},
        // Groups whose opening bracket is closed by the last one.
        {"((1)+(2))", "3"},
        {"(1+(2)*3)", "7"},
        {"2*((1)+(2))", "6"},
        {"((2)^(3))!", "40320"},
    };
    BoxRecorder boxes(IDOK);
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateExpression(c.in), c.out) << "\"" << c.in << "\"";
    // Even refused input such as 12/0 opens no box, and neither does 999!.
    EXPECT_TRUE(boxes.captions.empty());
}

TEST(Calculator, HugeNumbersDoNotBreakTheReader)
{
    BoxRecorder boxes(IDOK);
    // 400 nines exceed the largest double, about 1.8e308, so the operand is read as infinity.
    EXPECT_EQ(EvaluateExpression(std::string(400, '9') + "+1"), "inf");
    EXPECT_EQ(EvaluateExpression("0-" + std::string(400, '9')), "-inf");
    // The first operand, 1e-401, is below the smallest double and counts as zero, leaving 0 + 1.
    EXPECT_EQ(EvaluateExpression("0." + std::string(400, '0') + "1+1"), "1");
    // A 1 followed by 308 zeros is 1e308, which still fits a double.
    std::string big(309, '0');
    big[0] = '1';
    const std::string result = EvaluateExpression(big + "*1");
    EXPECT_EQ(result.size(), 309u); // every digit, as "%f" writes it
    EXPECT_EQ(result.substr(0, 3), "100");
}

TEST(Calculator, LargeFactorialAsksFirst)
{
    {
        // Each recorder gets its own block, so the first clears the hook before the second
        // installs its own.
        BoxRecorder boxes(IDCANCEL);
        EXPECT_EQ(EvaluateExpression("1000!"), "1000!");
        ASSERT_EQ(boxes.captions.size(), 1u);
        EXPECT_EQ(boxes.captions[0], "Confirm operation");
        EXPECT_EQ(boxes.texts[0], "This operation can take long time.\nAre You sure You want to continue?");
        EXPECT_EQ(boxes.icons[0], 426); // information
    }
    {
        BoxRecorder boxes(IDOK);
        EXPECT_EQ(EvaluateExpression("1000!"), "inf");
        // A huge operand answers at once once the product is infinite.
        EXPECT_EQ(EvaluateExpression("1000000000000!"), "inf");
        // One box for each of the two calls above; 999! below adds none, so the question starts
        // between 999 and 1000.
        EXPECT_EQ(boxes.captions.size(), 2u);
        EXPECT_EQ(EvaluateExpression("999!+1"), "inf");
        EXPECT_EQ(boxes.captions.size(), 2u);
    }
}

TEST(Calculator, ExpressionTextTest)
{
    // A minus counts as an operator only after a digit here: 3-8 and -5- are expressions, -12,5
    // and --5 are not. A space rules the text out, even in "1+1 ".
    const struct
    {
        const char* text;
        int expression;
    } cases[] = {
        {"-12,5", 0}, {"3-8", 1},  {"7 8", 0},  {"", 0},     {"12", 0},   {"12.5", 0}, {"--5", 0},  {"5-", 1},
        {"-5-", 1},   {"72/2", 1}, {"(5)", 1},  {"1=", 0},   {"abc", 0},  {"2a", 0},   {"3!", 1},   {"2^8", 1},
        {"1,5*2", 1}, {"+5", 1},   {"5 ", 0},   {"1+1 ", 0}, {"\xe9", 0}, {"1\xe9+", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsExpressionText(c.text), c.expression) << "\"" << c.text << "\"";
}

TEST(Calculator, OperatorChars)
{
    // Values above 127 become negative where char is signed, so the loop also covers negative
    // arguments.
    for (int c = 1; c < 256; ++c) {
        const bool op = std::string("!()*+-/^").find(char(c)) != std::string::npos;
        EXPECT_EQ(IsOperatorChar(char(c)), op ? 1 : 0) << c;
    }
    EXPECT_EQ(IsOperatorChar('\0'), 0);
}

TEST(Calculator, StagesOnTheWorkedExample)
{
    // 2*(3+4): the order list is * + 4 3 2.
    const char* texts[] = {"2", "*", "(", "3", "+", "4", ")"};
    const int32_t kinds[] = {kCalcNumber, kCalcTimes, kCalcOpen, kCalcNumber, kCalcPlus, kCalcNumber, kCalcClose};
    const int32_t priorities[] = {11, 2, 10, 11, 1, 11, 10};
    // Sized up front because tokens keeps pointers into it; growing it later would leave them
    // dangling.
    std::vector<SCalcToken> storage(7);
    CalcTokenList tokens;
    for (int i = 0; i < 7; ++i) {
        storage[size_t(i)].kind = kinds[i];
        storage[size_t(i)].priority = priorities[i];
        storage[size_t(i)].text = texts[i];
        storage[size_t(i)].value = kinds[i] == kCalcNumber ? std::stod(texts[i]) : 0.0;
        tokens.push_back(&storage[size_t(i)]);
    }
    CCalculator calc;
    // The range is half-open: from 3 up to 7 it holds 3 + 4 ) with no opening bracket, while
    // starting at 2 includes it. Empty or out-of-bounds ranges report 0.
    EXPECT_EQ(calc.HasUnbalancedBrackets(tokens, 3, 7), 1);
    EXPECT_EQ(calc.HasUnbalancedBrackets(tokens, 2, 7), 0);
    EXPECT_EQ(calc.HasUnbalancedBrackets(tokens, 7, 9), 0);
    EXPECT_EQ(calc.HasUnbalancedBrackets(tokens, 4, 4), 0);
    EXPECT_EQ(calc.HasUnbalancedBrackets(tokens, -1, 7), 0);

    CalcTokenList order;
    // Each operator comes before its operands, the right one first, and brackets are dropped: * is
    // followed by + 4 3 for the group, then 2.
    calc.BuildEvaluationOrder(tokens, order, 0, 7);
    std::string sequence;
    for (SCalcToken* t : order)
        sequence += t->text;
    EXPECT_EQ(sequence, "*+432");
    double value = -1;
    // Reduction works in place: + 4 3 becomes 7, then * 7 2 becomes 14. The surviving entry is the
    // operator's own token, so its text is still "*".
    EXPECT_EQ(calc.ReduceEvaluationOrder(order, value), kCalcOk);
    EXPECT_EQ(value, 14.0);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]->text, "*");
}

TEST(Calculator, ReduceFailures)
{
    CCalculator calc;
    SCalcToken div{kCalcDivide, 2, 1, 0.0, "/"}, zero{kCalcNumber, 11, 1, 0.0, "0"}, one{kCalcNumber, 11, 1, 1.0, "1"};
    // With the right operand first, this list means 1/0; read the other way it would be 0/1 and
    // succeed.
    CalcTokenList order{&div, &zero, &one};
    double value = 5;
    EXPECT_EQ(calc.ReduceEvaluationOrder(order, value), kCalcDivisionByZero);
    SCalcToken a{kCalcNumber, 11, 1, 2.0, "2"}, b{kCalcNumber, 11, 1, 3.0, "3"};
    // Two numbers without an operator can't be combined, so the reduction must stop with an error
    // instead of looping.
    CalcTokenList pair{&a, &b};
    EXPECT_EQ(calc.ReduceEvaluationOrder(pair, value), kCalcNoProgress);
    CalcTokenList empty;
    // Set to a nonzero value so that the 0.0 below proves the empty list writes its result.
    value = 5;
    EXPECT_EQ(calc.ReduceEvaluationOrder(empty, value), kCalcOk);
    EXPECT_EQ(value, 0.0);
}

TEST(Calculator, ErrorMessages)
{
    BoxRecorder boxes(IDOK);
    // Seven codes yield five boxes, so two of them must stay silent.
    for (int code = 0; code <= 6; ++code)
        ReportCalculationError(code);
    const std::vector<std::string> texts = {"Error in expression!", "Brackets disbalanced!", "Multiple decimal dots!",
                                            "Divizion by zero!", "Operation canceled by the user!"};
    const std::vector<std::string> captions = {"Syntax error", "Syntax error", "Syntax error", "Calculation error",
                                               "Calculation error"};
    EXPECT_EQ(boxes.texts, texts);
    EXPECT_EQ(boxes.captions, captions);
    const std::vector<int> icons = {315, 315, 315, 428, 315}; // warning, or error for the division
    EXPECT_EQ(boxes.icons, icons);
}

TEST(Calculator, LongAndDeepTexts)
{
    std::string sum = "1";
    for (int i = 1; i < 1000; ++i)
        sum += "+1";
    EXPECT_EQ(EvaluateExpression(sum), "1000");
    // The zeros extend the last operand, so the text stays well formed and only its length, 4200
    // against the 1999 accepted above, makes it come back unchanged.
    std::string tooLong = sum + std::string(4200 - sum.size(), '0');
    EXPECT_EQ(EvaluateExpression(tooLong), tooLong);

    std::string nested = std::string(200, '(') + "7" + std::string(200, ')') + "*2";
    EXPECT_EQ(EvaluateExpression(nested), "14");
    // 200 nested brackets are still calculated, but 300 return the text as it was.
    std::string deeper = std::string(300, '(') + "7" + std::string(300, ')');
    EXPECT_EQ(EvaluateExpression(deeper), deeper);
    // Every level adds 1 to a bracketed left operand, so 100 levels give 2 + 100 = 102.
    std::string chain = "2";
    for (int i = 0; i < 100; ++i)
        chain = "(" + chain + "+1)";
    EXPECT_EQ(EvaluateExpression(chain), "102");
}
