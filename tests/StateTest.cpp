/*
 * Tests how the processor saves and restores its parameters as a binary blob: the four bytes
 * "VC2!", a 32-bit little-endian length, UTF-8 XML text with a `VekState` root, and a zero byte at
 * the end. The helpers take a blob (`stateOf`), read every parameter in its own units
 * (`rawValues`) and scatter normalised values (`randomise`). The tests then check the layout, the
 * exact round trip, and refusal of foreign, malformed, fuzzed and hostile blobs. In every refusal
 * the parameters must stay exactly as they were. Each test builds its own `Processor` instances,
 * so no state carries over between tests.
 */
#include "plugin/Processor.h"
#include "plugin/StateText.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::MemoryBlock stateOf (Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Each normalised 0..1 value is mapped back to its parameter's own range, so comparisons are in
// real units such as dB or percent. Two vectors compare equal only if every parameter matches bit
// for bit, in host order.
std::vector<float> rawValues (Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue()));
    return values;
}

// Each value is a uniform 0..1 draw that the parameter snaps to its own range. The same seed
// therefore gives the same settings every time.
void randomise (Processor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}
} // namespace

TEST (State, BlobFormat)
{
    Processor processor (17);
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const char*> (blob.getData());
    // The smallest possible blob is nine bytes: magic, length and terminator around empty text.
    // Anything larger has at least one byte of text.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = (std::uint32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The declared length counts only the text. The blob adds 4 magic bytes, 4 length bytes and
    // the terminator, so a 300-byte text makes a 309-byte blob.
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The text starts right after the length field at offset 8. Parsing it as a C string relies on
    // the zero byte checked just above.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VekState");
    EXPECT_EQ (xml->getStringAttribute ("product"), "17");
    EXPECT_EQ (xml->getNumChildElements(), 9);
    EXPECT_EQ (xml->getChildByAttribute ("id", "range1")->getTagName(), "PARAM");
    // The `value` attribute holds the parameter in its own units (here -6), not its normalised
    // position.
    EXPECT_NEAR (xml->getChildByAttribute ("id", "range1")->getDoubleAttribute ("value"), -6.0, 1e-5);
    // The cabinet attributes belong to Boxwood only.
    EXPECT_FALSE (xml->hasAttribute ("cabinetName"));
    EXPECT_FALSE (xml->hasAttribute ("cabinetIR"));
}

TEST (State, RoundTripRestoresEveryParameterExactly)
{
    juce::Random random (17);
    Processor source (17);
    randomise (source, random);
    // Bypass is set after randomising so that its saved value is known. The check below shows that
    // it travels in the same blob as the other parameters.
    source.getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto blob = stateOf (source);

    Processor restored (17);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (rawValues (restored), rawValues (source));
    EXPECT_EQ (restored.parameters.getRawParameterValue ("bypass")->load(), 1.0f);
}

TEST (State, OtherProductsAndMalformedBlobsChangeNothing)
{
    juce::Random random (3);
    Processor tidewater (17);
    randomise (tidewater, random);
    const auto foreignState = stateOf (tidewater);

    Processor mosaic (16);
    randomise (mosaic, random);
    const auto before = rawValues (mosaic);
    // A valid blob from product 17, given to product 16, must leave product 16 untouched.
    mosaic.setStateInformation (foreignState.getData(), (int) foreignState.getSize());
    EXPECT_EQ (rawValues (mosaic), before);

    const juce::String otherRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OtherState product=\"17\"><PARAM id=\"range1\" value=\"3\"/></OtherState>";
    const juce::String notANumber = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VekState product=\"17\"><PARAM id=\"range1\" value=\"nan\"/></VekState>";
    // This text has no `product` attribute, which is allowed on its own (see the next test). It is
    // refused because of the non-finite value.
    const juce::String infinite = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VekState><PARAM id=\"q\" value=\"inf\"/></VekState>";
    auto badMagic = stateOf (tidewater);
    static_cast<char*> (badMagic.getData())[0] = 'X';

    Processor processor (17);
    const auto values = rawValues (processor);
    // The bare four-byte magic has no length field and no text.
    for (const auto& blob : { wrap (otherRoot), wrap (notANumber), wrap (infinite), badMagic, juce::MemoryBlock ("VC2!", 4) })
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (rawValues (processor), values);
    }
}

TEST (State, StateWithoutProductIsAcceptedAndAbsentParametersKeepTheirValues)
{
    Processor processor (17);
    // The `threshold` child is present with a value, the `q` child has no value, and `mix` has no
    // child at all. This covers the three cases a loader must tell apart.
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VekState><PARAM id=\"threshold\" value=\"-30\"/><PARAM id=\"q\"/></VekState>";
    // A normalised 0.25 on `mix` reads back as 25, which the last check expects to survive the
    // load.
    processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.25f);
    processor.parameters.getParameter ("q")->setValueNotifyingHost (0.9f);
    const auto blob = wrap (text);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("threshold")->load(), -30.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("q")->load(), 1.0f);  // child without value: default
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 25.0f); // absent: kept
}

// Text that is not valid UTF-8 (here a multi-byte lead at the very end) is refused before it
// reaches the XML parser, which would read past the end of it; valid non-ASCII text is fine.
TEST (State, InvalidUtf8IsRefusedAndValidUtf8Accepted)
{
    Processor processor (17);
    const auto before = rawValues (processor);
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VekState product=\"17\"><PARAM id=\"q\" value=\"2\"/></VekState>";
    // The three tails are a lead byte cut off at the end, a bad continuation byte hidden in an XML
    // comment, and a five-byte form. Each blob is built by hand with `writeInt` (little-endian in
    // JUCE), so the header is well formed.
    for (const char* tail : { "\xe2", "<!-- \xc3\x28 -->", "\xf8\x88\x80\x80\x80" })
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        const auto body = text + tail;
        out.writeInt ((int) body.size());
        out.write (body.data(), body.size());
        const auto blob = out.getMemoryBlock();
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (rawValues (processor), before);
    }

    const auto accented = wrap (juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VekState product=\"17\" note=\"d\xc3\xa9j\xc3\xa0 vu\"><PARAM id=\"q\" value=\"2\"/></VekState>"));
    processor.setStateInformation (accented.getData(), (int) accented.getSize());
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("q")->load(), 2.0f);
}

// Thousands of random, truncated, bit-flipped and oversized blobs: nothing may crash, and the
// parameters change only when the blob is a valid state of this product, and then exactly to
// the values it holds.
TEST (State, FuzzedBlobsNeverCrashOrApplyPartially)
{
    // Mutations and parameter settings use separate generators. The mutation sequence therefore
    // does not depend on how many values `randomise` draws.
    juce::Random random (2026);
    Processor processor (17);
    juce::Random settings (1);
    randomise (processor, settings);
    const auto valid = stateOf (processor);

    auto mutate = [&] (int round) {
        juce::MemoryBlock blob;
        switch (round % 6)
        {
            case 0: // random bytes, sometimes with a real header
                // The size is 0 to 599 bytes. The real magic is copied in only when there is room
                // for the whole header, so some of these blobs get past the magic check.
                blob.setSize ((size_t) random.nextInt (600));
                for (size_t i = 0; i < blob.getSize(); ++i)
                    blob[i] = (char) random.nextInt (256);
                if (blob.getSize() > 8 && random.nextBool())
                    blob.copyFrom ("VC2!", 0, 4);
                break;
            case 1: // truncated
                blob = valid;
                // `nextInt(n)` returns below n, so the cut is always strictly shorter than the
                // valid blob and can be empty.
                blob.setSize ((size_t) random.nextInt ((int) valid.getSize()));
                break;
            case 2: // bit flips
                blob = valid;
                // One to four single-bit flips land anywhere, including the magic, the length and
                // the terminator.
                for (int flips = 1 + random.nextInt (4); flips > 0; --flips)
                    blob[(size_t) random.nextInt ((int) blob.getSize())] ^= (char) (1 << random.nextInt (8));
                break;
            case 3: // a huge or negative declared length
            {
                blob = valid;
                const int lengths[] = { 0x7fffffff, -1, -0x7fffffff, 0, (int) valid.getSize() * 4 };
                const int length = lengths[random.nextInt (5)];
                // The chosen length overwrites the length field at bytes 4..7 in host byte order.
                // The text is untouched, so only the header disagrees with the real size.
                blob.copyFrom (&length, 4, 4);
                break;
            }
            case 4: // invalid UTF-8 inside the text
                blob = valid;
                for (int bytes = 1 + random.nextInt (6); bytes > 0; --bytes)
                    blob[(size_t) (8 + random.nextInt ((int) valid.getSize() - 9))] = (char) (0x80 + random.nextInt (128));
                break;
            default: // oversized: the valid state followed by a lot of noise
                blob = valid;
                // The extension is zero-filled, and only every seventh byte then gets noise, so up
                // to 64 KiB of mixed zeros and junk trail the valid text.
                blob.setSize (valid.getSize() + (size_t) random.nextInt (1 << 16), true);
                for (size_t i = valid.getSize(); i < blob.getSize(); i += 7)
                    blob[i] = (char) random.nextInt (256);
                break;
        }
        return blob;
    };

    int applied = 0;
    for (int round = 0; round < 6000; ++round)
    {
        // Start each round from distinct values so that any change shows.
        randomise (processor, settings);
        const auto before = rawValues (processor);
        const auto blob = mutate (round);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto after = rawValues (processor);
        if (after == before)
            continue;

        ++applied;
        // JUCE's own reader for the same blob layout serves as the reference parse of whatever was
        // accepted.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr) << "round " << round;
        ASSERT_TRUE (xml->hasTagName ("VekState")) << "round " << round;
        // A missing `product` defaults to 17 here, matching the rule that product-less states are
        // accepted.
        ASSERT_EQ (xml->getIntAttribute ("product", 17), 17) << "round " << round;
        const auto& parameters = processor.getParameters();
        for (int index = 0; index < parameters.size(); ++index)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
            const auto* child = xml->getChildByAttribute ("id", parameter->getParameterID());
            if (child == nullptr)
                continue; // absent: kept, which a changed value elsewhere does not contradict
            const float stored = child->hasAttribute ("value") ? (float) child->getDoubleAttribute ("value")
                                                               : parameter->convertFrom0to1 (parameter->getDefaultValue());
            // The expected value is the stored number passed through the parameter's normalise and
            // denormalise steps. Clamping and snapping are therefore applied as the parameter
            // itself would apply them.
            EXPECT_EQ (after[(size_t) index], parameter->convertFrom0to1 (parameter->convertTo0to1 (stored)))
                << "round " << round << " " << parameter->getParameterID();
        }
    }
    // Bit flips in values and truncations past the text still make some states valid.
    EXPECT_GT (applied, 0);
}

namespace
{
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool applies (Processor& processor, const juce::String& text)
{
    const auto blob = wrap (text);
    // Unlike `setStateInformation`, `applyState` reports whether the blob was accepted. This lets
    // the tests check refusal directly instead of inferring it from unchanged values.
    return processor.applyState (blob.getData(), (int) blob.getSize());
}

// A valid Tidewater state whose first PARAM sits inside the given number of nested elements.
juce::String nestedState (int levels)
{
    // `levels` is the nesting depth. With 2 it yields `<a><a><PARAM id="range1" .../></a></a>`
    // followed by a top-level `q` child.
    return header + "<VekState product=\"17\">" + repeated ("<a>", levels) + "<PARAM id=\"range1\" value=\"3\"/>"
         + repeated ("</a>", levels) + "<PARAM id=\"q\" value=\"2\"/></VekState>";
}
} // namespace

// Text that would overflow the parser's stack, take it seconds to minutes, or that it would accept
// only to save differently, is refused before parsing, and nothing changes.
TEST (HostileState, RefusedBeforeParsingAndNothingChanges)
{
    // This control, applied last, shows that the processor still accepts a plain valid state after
    // every refusal.
    const juce::String valid = header + "<VekState product=\"17\"><PARAM id=\"range2\" value=\"-16\"/></VekState>";
    const juce::String cases[] = {
        nestedState (6000),
        nestedState (2000),
        nestedState (5000),
        header + "<VekState product=\"17\" note=\"" + repeated ("&amp;", 32000) + "\"><PARAM id=\"q\" value=\"2\"/></VekState>",
        header + "<VekState product=\"17\">" + repeated ("&amp;", 200000) + "<PARAM id=\"q\" value=\"2\"/></VekState>",
        header + "<VekState product=\"17\" product=\"16\"><PARAM id=\"q\" value=\"2\"/></VekState>",
        header + "<VekState product=\"17\"><PARAM id=\"range2\" value=\"-16\" value=\"16\"/></VekState>",
        header + "<VekState product=\"17\"><PARAM id=\"q\" id=\"mix\" value=\"2\"/></VekState>",
        header + "<!DOCTYPE VekState [<!ENTITY e \"2\">]><VekState product=\"17\"><PARAM id=\"q\" value=\"2\"/></VekState>",
    };

    Processor processor (17);
    const auto before = rawValues (processor);
    for (const auto& text : cases)
    {
        // Only the first 80 characters are printed, because some cases are hundreds of kilobytes
        // long.
        EXPECT_FALSE (applies (processor, text)) << text.substring (0, 80);
        EXPECT_EQ (rawValues (processor), before);
    }
    EXPECT_TRUE (applies (processor, valid));
    EXPECT_EQ (processor.parameters.getRawParameterValue ("range2")->load(), -16.0f);
}

// The product must be exactly the decimal integer, and a value a plain finite decimal number.
TEST (HostileState, LooseNumbersAreRefused)
{
    struct Case
    {
        const char* product;
        const char* value;
        bool accepted;
    };
    // Numbers that a lenient parser would round, wrap or skip whitespace for must be refused. For
    // example, 4294967313 is 2^32 + 17 and -4294967279 is 17 - 2^32, so both wrap to 17 in 32
    // bits. 1e39 lies beyond the largest float.
    const Case cases[] = {
        { "17", "2", true },
        { "17", "-1.25", true },
        { "17", "2.5e-1", true },
        { "17.9", "2", false },
        { "17abc", "2", false },
        { "+17", "2", false },
        { " 17", "2", false },
        { "017", "2", false },
        { "4294967313", "2", false },
        { "-4294967279", "2", false },
        { "17", "99999999999999999999999999999999999999999999999999999999999999", false },
        { "17", "1e39", false },
        { "17", "2abc", false },
        { "17", "0x2", false },
        { "17", " 2", false },
        { "17", "", false },
    };
    for (const auto& c : cases)
    {
        Processor processor (17);
        const auto text = header + "<VekState product=\"" + c.product + "\"><PARAM id=\"q\" value=\"" + c.value + "\"/></VekState>";
        EXPECT_EQ (applies (processor, text), c.accepted) << c.product << " / " << c.value;
    }
}

// Overlong forms, UTF-16 surrogates and code points beyond U+10FFFF are not UTF-8.
TEST (HostileState, Utf8CheckIsStrict)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    // The invalid cases cover overlong encodings, surrogate code points, values past the last code
    // point, a truncated sequence and a lone continuation byte. The valid cases use two, three and
    // four bytes.
    const Case cases[] = {
        { "caf\xc3\xa9", true },
        { "\xe2\x82\xac", true },
        { "\xf0\x9f\x8e\xb8", true },
        { "\xc1\xbf", false },
        { "\xc0\x80", false },
        { "\xe0\x80\xaf", false },
        { "\xed\xa0\x80", false },
        { "\xed\xbf\xbf", false },
        { "\xf4\x90\x80\x80", false },
        { "\xf0\x82\x82\xac", false },
        { "\xe2\x82", false },
        { "\x80", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (statetext::isStrictUtf8 (c.bytes), c.valid) << c.bytes;
        Processor processor (17);
        const auto text = header + "<VekState product=\"17\" note=\"" + juce::String (juce::CharPointer_UTF8 ("x")) + "\"><PARAM id=\"q\" value=\"2\"/></VekState>";
        // The bytes under test go just before the `x` in the `note` attribute, so they sit inside
        // quoted text and leave the XML structure intact.
        const auto body = text.toStdString().insert (text.toStdString().find ("x\""), c.bytes);
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // The length counts the body plus the zero byte written after it. This matches the layout
        // checked in `BlobFormat`, so only the inserted bytes decide acceptance.
        out.writeInt ((int) body.size() + 1);
        out.write (body.data(), body.size());
        out.writeByte (0);
        EXPECT_EQ (processor.applyState (out.getData(), (int) out.getDataSize()), c.valid) << c.bytes;
    }
}

// Every state the fuzzer gets accepted saves to a blob that restores exactly the same values.
TEST (HostileState, AcceptedStatesSurviveTheirOwnSave)
{
    juce::Random random (19);
    Processor source (17);
    randomise (source, random);
    const auto valid = stateOf (source);

    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        auto blob = valid;
        for (int flips = 1 + random.nextInt (3); flips > 0; --flips)
            blob[(size_t) (8 + random.nextInt ((int) blob.getSize() - 9))] = (char) random.nextInt (128);

        Processor first (17);
        if (! first.applyState (blob.getData(), (int) blob.getSize()))
            continue;
        ++accepted;
        const auto saved = stateOf (first);
        Processor second (17);
        ASSERT_TRUE (second.applyState (saved.getData(), (int) saved.getSize())) << "round " << round;
        ASSERT_EQ (rawValues (second), rawValues (first)) << "round " << round;
        // Saving the restored state must give the identical blob. This makes a save of any
        // accepted state a fixed point.
        ASSERT_EQ (stateOf (second), saved) << "round " << round;
    }
    // Of the 3000 mutants, more than 100 must be accepted, so the round-trip checks above are
    // actually exercised.
    EXPECT_GT (accepted, 100);
}
