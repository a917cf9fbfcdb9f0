/*
 * Brings node marks up to date with their glyph and copies mark lists by cloning, so each list
 * owns its marks.
 */
#include "outline/engine/GLYPHMARK.h"

#include "outline/engine/GLYPH.h"

bool NODEMARK::Update(const GLYPH& glyph)
{
    // On failure the last point found is kept.
    if (m_node < 0 || m_node >= glyph.count || m_master < 0 || m_master >= glyph.masters)
        return false;
    const uint8_t* node = glyph.GetNode(m_node);
    if (node == nullptr)
        return false;
    m_point = Node::GetPoint(node, glyph.masters, 0, m_master);
    return true;
}

GLYPHMARKS& GLYPHMARKS::operator=(const GLYPHMARKS& other)
{
    if (&other == this)
        return *this;
    // Clones are gathered aside, so an exception midway leaves the old list intact.
    std::vector<std::unique_ptr<GLYPHMARK>> items;
    items.reserve(other.m_items.size());
    for (const auto& mark : other.m_items)
        items.push_back(mark->Clone());
    m_items = std::move(items);
    return *this;
}

void GLYPHMARKS::Add(std::unique_ptr<GLYPHMARK> mark)
{
    if (mark)
        m_items.push_back(std::move(mark));
}
