/*
 * Walks the events directly inside one root element as a pull loop: Next moves to an event, and
 * the caller's tests then claim it. mDepth, reset by Next and raised by each test, ties a test to
 * its counter by call order, so the tests must run in the same order in every pass. mMatched tells
 * the following Next whether a child element was claimed.
 */
#include "lumiglyph/LgElementMatcher.h"

#include <utility>

#include "lumiglyph/xml/XmlReader.h"

lgElementMatcher::lgElementMatcher(XmlReader& reader, std::string rootName)
    : mReader(reader), mRootName(std::move(rootName))
{
}

bool lgElementMatcher::Next()
{
    switch (mState) {
    case kFinished:
        return false;
    case kNotStarted: {
        mCounters.clear();
        int event;
        do
            event = mReader.Next();
        while (event != kXmlEventStartElement && event != kXmlEventEndOfDocument);
        mDepth = 0;
        mMatched = false;
        if (event != kXmlEventStartElement || !XmlNameEquals(mReader.CurrentName(), mRootName.c_str())) {
            mState = kFinished;
            return false;
        }
        mState = kAtRoot;
        return true;
    }
    case kAtRoot:
        // No test can match in the root pass, so an if/else chain runs to its end and mDepth holds
        // its number of tests: two tests give three counters, slot 0 staying unused.
        mCounters.assign(static_cast<size_t>(mDepth) + 1, 0);
        break;
    case kAtElement:
        // A claimed child must have been read through its end by now, or its remaining events
        // would be taken for the root's.
        if (!mMatched)
            mReader.SkipElement();
        break;
    default:
        break;
    }
    mDepth = 0;
    mMatched = false;
    switch (mReader.Next()) {
    case kXmlEventStartElement:
        mState = kAtElement;
        return true;
    case kXmlEventAttribute:
        mState = kAtAttribute;
        return true;
    case kXmlEventText:
        mState = kAtText;
        return true;
    default:
        // The end of the root (or of the input).
        mState = kFinished;
        return false;
    }
}

int32_t& lgElementMatcher::Counter()
{
    if (static_cast<size_t>(mDepth) >= mCounters.size())
        mCounters.resize(static_cast<size_t>(mDepth) + 1, 0);
    return mCounters[static_cast<size_t>(mDepth)];
}

bool lgElementMatcher::MatchNamed(int state, const char* name)
{
    // Counted even when the test fails, as the position in the chain picks the slot.
    ++mDepth;
    if (mState != state || mMatched || !XmlNameEquals(mReader.CurrentName(), name))
        return false;
    int32_t& count = Counter();
    if (count > 0) {
        // The same attribute or child met twice.
        mState = kFinished;
        return false;
    }
    ++count;
    mMatched = true;
    return true;
}

bool lgElementMatcher::MatchAttribute(const char* name)
{
    return MatchNamed(kAtAttribute, name);
}

bool lgElementMatcher::MatchElement(const char* name)
{
    return MatchNamed(kAtElement, name);
}

bool lgElementMatcher::MatchText()
{
    ++mDepth;
    if (mState != kAtText || mMatched)
        return false;
    // Repeats are allowed: a second text raises the count without failing the matcher.
    ++Counter();
    mMatched = true;
    return true;
}

bool lgElementMatcher::AtAttribute()
{
    ++mDepth;
    return mState == kAtAttribute && !mMatched;
}

bool lgElementMatcher::AtElement()
{
    ++mDepth;
    return mState == kAtElement && !mMatched;
}

int32_t lgElementMatcher::MatchCount(int32_t slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < mCounters.size() ? mCounters[static_cast<size_t>(slot)] : 0;
}
