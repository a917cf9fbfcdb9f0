/*
 * Works out typed arithmetic such as "2+3*4=" and answers the result as text. EvaluateExpression
 * cleans and checks the text and cuts it into tokens, BuildEvaluationOrder lists these with each
 * operator before its operands, and ReduceEvaluationOrder folds the list down to one number. Text
 * that cannot be worked out comes back cleaned but not computed, without an error code. The
 * reduction overwrites the tokens, so each evaluation needs a new set.
 */
#include "ui/controls/Calculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/CMsgDlg.h"
#include "app/MessageBoxes.h"
#include "app/Resources.h"
#include "core/AppServices.h"

namespace {

constexpr size_t kMaxExpressionLength = 4096;
constexpr int kMaxBracketDepth = 256;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strchr also finds the terminating null of the set, so a null character has to be ruled out
// first.
bool IsIn(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// A message box without owner window, with its own caption text.
int ShowCalculatorBox(const std::string& text, const char* caption, int style)
{
    RegisterAppDialogTemplates();
    CMsgDlg dlg(nullptr, IDD_MSGDLG);
    dlg.caption = caption;
    SMessageParts parts = SplitMessageText(text);
    dlg.message = parts.statement;
    dlg.question = parts.question;
    ApplyMessageBoxStyle(dlg, style);
    return int(dlg.DoModal());
}

// The value of a number text, as the C library's atof reads it but without
// the locale: the longest numeric prefix, 0 when there is none.
double NumberValue(const std::string& text)
{
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The fixed format reads no exponent. A text without digits, such as a lone "-", is an error
    // to from_chars and ends as 0.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Too many digits: overflow when the whole part is not zero.
        const bool negative = !text.empty() && text[0] == '-';
        bool wholeNonZero = false;
        for (const char* p = begin; p < ptr && *p != '.'; ++p)
            wholeNonZero |= *p >= '1' && *p <= '9';
        const double magnitude = wholeNonZero ? HUGE_VAL : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return ec == std::errc() ? value : 0.0;
}

// "%f" without trailing zeros and without a trailing point.
std::string FormatResult(double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters.
    char buffer[512];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text = ec == std::errc() ? std::string(buffer, ptr) : std::string();
    // The six decimals guarantee a point that stops the stripping: 100 is "100.000000", then
    // "100.", then "100". Likewise 2.5 ends as "2.5".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Tokens live on the heap, so the returned pointer stays valid while owner grows and for as long
// as owner lives. The lowest priority is split off first and so calculated last: plus and minus 1,
// times and divide 2, power and factorial 3, then brackets and numbers.
SCalcToken* NewToken(std::vector<std::unique_ptr<SCalcToken>>& owner, int32_t kind, std::string text)
{
    auto token = std::make_unique<SCalcToken>();
    token->kind = kind;
    switch (kind) {
    case kCalcNumber: token->priority = 11; break;
    case kCalcOpen:
    case kCalcClose: token->priority = 10; break;
    case kCalcPlus:
    case kCalcMinus: token->priority = 1; break;
    case kCalcTimes:
    case kCalcDivide: token->priority = 2; break;
    default: token->priority = 3; break;
    }
    token->text = std::move(text);
    owner.push_back(std::move(token));
    return owner.back().get();
}

int32_t OperatorKind(char c)
{
    switch (c) {
    case '+': return kCalcPlus;
    case '-': return kCalcMinus;
    case '*': return kCalcTimes;
    case '/': return kCalcDivide;
    case '(': return kCalcOpen;
    case ')': return kCalcClose;
    case '^': return kCalcPower;
    // Only "!" gets here, as the caller has checked the characters and handles digits and points
    // itself.
    default: return kCalcFactorial;
    }
}

bool IsBinary(int32_t kind)
{
    return kind == kCalcPlus || kind == kCalcMinus || kind == kCalcTimes || kind == kCalcDivide || kind == kCalcPower;
}

// Whether the "(" at first is closed by the ")" at end - 1.
bool IsBracketedGroup(const CalcTokenList& tokens, int first, int end)
{
    if (first < 0 || end <= first + 1 || end > int(tokens.size()))
        return false;
    if (tokens[size_t(first)]->kind != kCalcOpen || tokens[size_t(end - 1)]->kind != kCalcClose)
        return false;
    int depth = 0;
    for (int k = first; k < end - 1; ++k) {
        const int32_t kind = tokens[size_t(k)]->kind;
        if (kind == kCalcOpen)
            ++depth;
        else if (kind == kCalcClose && --depth == 0)
            return false; // the first bracket closes before the end
    }
    return depth == 1;
}

} // namespace

int IsOperatorChar(char c) { return IsIn(c, "!()*+-/^") ? 1 : 0; }

// Answers 1 only for text with something to work out. "-1,234.5" is a plain number and gives 0; in
// "5-3" the minus follows a digit, so the second scan decides and gives 1. Empty text, spaces and
// letters give 0.
int IsExpressionText(const std::string& text)
{
    bool plain = true;
    bool digitSeen = false;
    for (char c : text) {
        if (IsDigit(c))
            digitSeen = true;
        else if (c == ',' || c == '.' || (c == '-' && !digitSeen))
            continue;
        else {
            plain = false;
            break;
        }
    }
    if (plain)
        return 0;
    for (char c : text)
        if (!IsDigit(c) && !IsIn(c, "+-*/!^.,()"))
            return 0;
    return 1;
}

// Compares counts only, not the order of the brackets, so ")(" passes as balanced. A position
// outside the list or at the end gives 0.
int CCalculator::HasUnbalancedBrackets(const CalcTokenList& tokens, int position, int end)
{
    if (position < 0 || position >= int(tokens.size()) || position >= end)
        return 0;
    end = std::min(end, int(tokens.size()));
    int open = 0, close = 0;
    for (int k = position; k < end; ++k) {
        if (tokens[size_t(k)]->kind == kCalcOpen)
            ++open;
        else if (tokens[size_t(k)]->kind == kCalcClose)
            ++close;
    }
    return open != close ? 1 : 0;
}

// Splits at the operator to be calculated last, lists it, then its right side and then its left.
// "2+3*4" becomes + * 4 3 2. The right side is handled by recursion, the left by the next turn of
// the loop.
void CCalculator::BuildEvaluationOrder(CalcTokenList& tokens, CalcTokenList& order, int first, int end)
{
    first = std::max(first, 0);
    end = std::min(end, int(tokens.size()));
    for (;;) {
        int start = first, stop = end;
        if (IsBracketedGroup(tokens, first, end)) {
            start = first + 1;
            stop = end - 1;
        }
        if (start >= stop)
            return;
        // The candidates are the tokens whose tail up to stop holds as many
        // "(" as ")" (HasUnbalancedBrackets false): walking backwards keeps
        // that count in one pass, and the strict comparison lets the later
        // token win on equal priority.
        int split = -1;
        int balance = 0;
        for (int k = stop - 1; k >= start; --k) {
            const SCalcToken* t = tokens[size_t(k)];
            if (t->kind == kCalcOpen)
                ++balance;
            else if (t->kind == kCalcClose)
                --balance;
            if (t->used || t->priority > 12 || balance != 0)
                continue;
            // The later of two equal operators becomes the outer one, which groups from the left:
            // 8-3-2 is (8-3)-2 = 3, and 2^3^2 is (2^3)^2 = 64.
            if (split < 0 || t->priority < tokens[size_t(split)]->priority)
                split = k;
        }
        if (split < 0)
            return;
        SCalcToken* token = tokens[size_t(split)];
        token->used = 1;
        // An opening bracket may be the split too: it beats plain numbers, and the recursion then
        // starts at it, recognises the group and strips the pair. Brackets themselves never enter
        // the order.
        if (token->kind != kCalcOpen && token->kind != kCalcClose)
            order.push_back(token);
        // The range starts at the split token itself, which the used mark keeps from being chosen
        // again.
        BuildEvaluationOrder(tokens, order, split, stop);
        first = start;
        end = split;
    }
}

// Sweeps the list, replacing an operator directly followed by its operands with their result,
// until one token is left. From + * 4 3 2 the first sweep makes 3*4 = 12, leaving + 12 2, and the
// second makes 2+12 = 14.
int CCalculator::ReduceEvaluationOrder(CalcTokenList& order, double& value)
{
    value = 0.0;
    size_t i = 0;
    size_t remembered = order.size();
    for (;;) {
        if (order.size() <= 1) {
            value = order.empty() ? 0.0 : order[0]->value;
            return kCalcOk;
        }
        if (i >= order.size()) {
            // A whole sweep without a reduction means operands are missing, as in "2+", and would
            // repeat for ever.
            if (order.size() == remembered)
                return kCalcNoProgress;
            i = 0;
            remembered = order.size();
        }
        SCalcToken* t = order[i];
        if (IsBinary(t->kind) && i + 2 < order.size() && order[i + 1]->kind == kCalcNumber &&
            order[i + 2]->kind == kCalcNumber) {
            // The right operand was listed first, so the left one is the farther of the two; this
            // matters for minus, divide and power.
            const double l = order[i + 2]->value;
            const double r = order[i + 1]->value;
            double result = 0.0;
            switch (t->kind) {
            case kCalcPlus: result = l + r; break;
            case kCalcMinus: result = l - r; break;
            case kCalcTimes: result = l * r; break;
            case kCalcDivide:
                if (r == 0.0)
                    return kCalcDivisionByZero;
                result = l / r;
                break;
            default: result = std::pow(l, r); break;
            }
            t->kind = kCalcNumber;
            t->value = result;
            // The operator's token now holds the result as a number; its two operands leave the
            // list but still belong to the caller.
            order.erase(order.begin() + std::ptrdiff_t(i) + 1, order.begin() + std::ptrdiff_t(i) + 3);
        } else if (t->kind == kCalcFactorial && i + 1 < order.size() && order[i + 1]->kind == kCalcNumber) {
            const double n = order[i + 1]->value;
            double result = 1.0;
            if (n != 0.0) {
                // Asked before anything is changed; an answer other than OK or Yes ends the whole
                // evaluation.
                if (n >= 1000.0) {
                    const int answer = ShowCalculatorBox(
                        "This operation can take long time.\nAre You sure You want to continue?", "Confirm operation",
                        kMbYesNo | kMbIconInformation);
                    if (answer != kIdOk && answer != kIdYes)
                        return kCalcCanceled;
                }
                // Once the product is infinite it stays so: stop there.
                const double last = std::floor(n);
                for (double k = 1.0; k <= last && !std::isinf(result); k += 1.0)
                    result *= k;
            }
            t->kind = kCalcNumber;
            t->value = result;
            order.erase(order.begin() + std::ptrdiff_t(i) + 1);
        }
        ++i;
    }
}

// "2+3*4=" gives "14". One trailing "=" is dropped, spaces vanish and commas become points, so "1
// 234,5" reads as 1234.5. A failure shows only in that the cleaned text comes back.
std::string CCalculator::EvaluateExpression(const std::string& input)
{
    if (input.empty() || input == "=")
        return input;
    std::string text = input;
    if (text.back() == '=')
        text.pop_back();
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            cleaned.push_back(c == ',' ? '.' : c);
    if (cleaned.empty())
        return cleaned;

    int open = 0, close = 0, depth = 0, deepest = 0;
    for (char c : cleaned) {
        if (!IsDigit(c) && !IsIn(c, "!()*+-./^"))
            return cleaned;
        open += c == '(';
        close += c == ')';
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        deepest = std::max(deepest, depth);
    }
    if (open != close)
        return cleaned;
    // Longer or deeper texts than anyone types are not evaluated: the work
    // grows with the square of the length and the recursion with the depth.
    if (cleaned.size() > kMaxExpressionLength || deepest > kMaxBracketDepth)
        return cleaned;

    // Owns the tokens that the two lists merely point to, so it has to outlive them both.
    std::vector<std::unique_ptr<SCalcToken>> owner;
    CalcTokenList tokens;
    std::string pending;
    auto flush = [&]() {
        if (!pending.empty()) {
            tokens.push_back(NewToken(owner, kCalcNumber, pending));
            pending.clear();
        }
    };
    for (size_t k = 0; k < cleaned.size(); ++k) {
        const char c = cleaned[k];
        // The character before decides: in "5--3" the first minus follows a digit and is the
        // operator, the second follows an operator and starts the number -3, which gives 8.
        if (c == '-' && (k == 0 || IsIn(cleaned[k - 1], "+-*/!^()"))) {
            pending.push_back(c); // a sign belongs to the number
        } else if (IsDigit(c) || c == '.') {
            pending.push_back(c);
        } else {
            flush();
            tokens.push_back(NewToken(owner, OperatorKind(c), std::string(1, c)));
        }
    }
    // A number at the end has no operator after it to store it.
    flush();

    for (SCalcToken* t : tokens) {
        if (t->kind != kCalcNumber)
            continue;
        size_t dots = 0;
        for (char c : t->text)
            dots += c == '.';
        // Since commas became points, "1,234.5" has two and is returned as "1.234.5".
        if (dots > 1)
            return cleaned;
        t->value = NumberValue(t->text);
    }

    CalcTokenList order;
    BuildEvaluationOrder(tokens, order, 0, int(tokens.size()));
    double value = 0.0;
    // Division by zero, a declined factorial and missing operands all end here alike.
    if (ReduceEvaluationOrder(order, value) != kCalcOk)
        return cleaned;
    return FormatResult(value);
}

std::string EvaluateExpression(const std::string& text) { return CCalculator().EvaluateExpression(text); }

void ReportCalculationError(int code)
{
    // Codes outside 1 to 5 show nothing.
    switch (code) {
    case 1: ShowCalculatorBox("Error in expression!", "Syntax error", kMbOk | kMbIconExclamation); break;
    case 2: ShowCalculatorBox("Brackets disbalanced!", "Syntax error", kMbOk | kMbIconExclamation); break;
    case 3: ShowCalculatorBox("Multiple decimal dots!", "Syntax error", kMbOk | kMbIconExclamation); break;
    case 4: ShowCalculatorBox("Divizion by zero!", "Calculation error", kMbOk | kMbIconStop); break;
    case 5: ShowCalculatorBox("Operation canceled by the user!", "Calculation error", kMbOk | kMbIconExclamation); break;
    default: break;
    }
}
