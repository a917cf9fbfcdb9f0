#pragma once
// Objects marked on a glyph (a problem found, a measurement, a note pinned to
// a node): each brings itself up to date with the glyph when asked and then
// reports its point. The glyph owns its list; copies of the list copy every
// mark.
#include <cstdint>
#include <memory>
#include <vector>

#include "outline/engine/Geometry.h"

class GLYPH;

class GLYPHMARK
{
public:
    virtual ~GLYPHMARK() = default;
    // False when the mark no longer applies to the glyph (it is then not shown).
    virtual bool Update(const GLYPH& glyph) = 0;
    // The point in glyph units, as of the last update.
    virtual SPOINT Point() const = 0;
    virtual std::unique_ptr<GLYPHMARK> Clone() const = 0;
};

// A mark on a node's point (point 0) in one master.
class NODEMARK final : public GLYPHMARK
{
public:
    NODEMARK(int32_t node, int32_t master) : m_node(node), m_master(master) {}
    bool Update(const GLYPH& glyph) override;
    SPOINT Point() const override { return m_point; }
    std::unique_ptr<GLYPHMARK> Clone() const override { return std::make_unique<NODEMARK>(*this); }
    int32_t Node() const { return m_node; }

private:
    int32_t m_node;
    int32_t m_master;
    SPOINT m_point;
};

class GLYPHMARKS
{
public:
    GLYPHMARKS() = default;
    GLYPHMARKS(const GLYPHMARKS& other) { *this = other; }
    GLYPHMARKS& operator=(const GLYPHMARKS& other);
    GLYPHMARKS(GLYPHMARKS&&) noexcept = default;
    GLYPHMARKS& operator=(GLYPHMARKS&&) noexcept = default;

    // Takes the mark over; null is ignored.
    void Add(std::unique_ptr<GLYPHMARK> mark);
    void Clear() { m_items.clear(); }
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    GLYPHMARK& At(int32_t i) { return *m_items[static_cast<size_t>(i)]; }
    const GLYPHMARK& At(int32_t i) const { return *m_items[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<GLYPHMARK>> m_items;
};
