#include "Processor.h"
#include "StateText.h"

// Host state: the parameter tree tagged with the ProductId, in JUCE's binary XML wrapping
// ("VC2!", length, single-line XML, a closing zero byte). States of other products and malformed
// blobs are ignored as a whole.

namespace
{
// Every PARAM value must be a plain finite decimal number, checked as text before JUCE converts it.
bool hasOnlyPlainNumbers (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
        if (child.hasProperty ("value") && ! statetext::isPlainNumber (child.getProperty ("value").toString().toStdString()))
            return false;
    return true;
}
} // namespace

bool Processor::isStateOfThisProduct (const juce::XmlElement& xml) const
{
    // A state without a product attribute is taken as this product's; one with it must name
    // this product exactly, in plain decimal digits.
    return xml.hasTagName (parameters.state.getType())
        && (! xml.hasAttribute ("product") || statetext::isExactInteger (xml.getStringAttribute ("product").toStdString(), productId));
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = parameters.copyState();
    tree.setProperty ("product", productId, nullptr);
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> Processor::readStateXml (const void* data, int sizeInBytes)
{
    // JUCE's binary XML framing ("VC2!", a declared length, the text), read as getXmlFromBinary
    // reads it, except that the text is checked before parsing: JUCE 7.0.5's XML parser reads past
    // the end of text that is not valid UTF-8, recurses once per nesting level, takes time that
    // grows with the square of the entities, and lets a tag repeat an attribute.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (declaredLength <= 0)
        return {};
    const auto* text = static_cast<const char*> (data) + 8;
    const int length = std::min (sizeInBytes - 8, declaredLength);
    if (! statetext::isAcceptableXmlText ({ text, (std::size_t) length }))
        return {};
    return juce::parseXML (juce::String::fromUTF8 (text, length));
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    applyState (data, sizeInBytes);
}

bool Processor::applyState (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || ! isStateOfThisProduct (*xml))
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! hasOnlyPlainNumbers (tree))
        return false;

    // A parameter without a child in the restored tree keeps its value. JUCE 7.0.5's replaceState
    // would reset it to its default, so such parameters get a child holding their current value.
    for (auto* parameter : getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        if (! tree.getChildWithProperty ("id", id).isValid())
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", parameters.getRawParameterValue (id)->load() } }), nullptr);
    }

    parameters.replaceState (tree);
    return true;
}
