#pragma once
// Steps through the children of one root element of an XmlReader and lets the
// caller test each event against a list of names, in a loop such as
//
//     lgElementMatcher m(reader, "font");
//     while (m.Next()) {
//         if (m.MatchAttribute("id")) ...
//         else if (m.MatchElement("info")) ...
//     }
//
// Each test of a pass has its own slot (its depth in the pass); an attribute
// or element met a second time in the same slot fails the matcher. A child
// element that no test matched is skipped; one that matched is the caller's
// to read to its end.
#include <cstdint>
#include <string>
#include <vector>

class XmlReader;

class lgElementMatcher
{
public:
    enum State : int
    {
        kNotStarted = 0,
        kAtRoot = 1,
        kAtAttribute = 3,
        kAtElement = 4,
        kAtText = 5,
        kFinished = 6, // finished or failed
    };

    lgElementMatcher(XmlReader& reader, std::string rootName);

    // The next event of the root: false at its end, at an unexpected root and
    // once the matcher has failed.
    bool Next();
    // True, counting a match in the test's slot, when the current event is an
    // attribute (an element) of the name not matched yet in this pass.
    bool MatchAttribute(const char* name);
    bool MatchElement(const char* name);
    bool MatchText();
    // True while the current attribute (element) is not matched in this pass.
    bool AtAttribute();
    bool AtElement();
    bool Failed() const { return mState == kFinished; }
    void Fail() { mState = kFinished; }

    int GetState() const { return mState; }
    // How often the test of the slot matched since the root's start.
    int32_t MatchCount(int32_t slot) const;

private:
    bool MatchNamed(int state, const char* name);
    int32_t& Counter();

    XmlReader& mReader;
    std::string mRootName;
    int mState = kNotStarted;
    int32_t mDepth = 0;
    std::vector<int32_t> mCounters;
    bool mMatched = false;
};
