/*
 * Generates the tour's single HTML page from TourEntry records: an inline style, a script that
 * reports broken images, and one section per product. Each section holds the editor picture, audio
 * players for whichever files exist, the setting, SVG plots built by polyline inside svg, and a
 * table of figures. Text taken from an entry passes through escape before it enters the markup.
 * referencedFiles lists the distinct files the entries point at.
 */
#include "TourPage.h"
#include "AverageSpectrum.h"

namespace
{
constexpr int plotWidth = 320, plotHeight = 120;
constexpr float spectrumFloorDb = -100.0f;

juce::String escape (const juce::String& text)
{
    // & is replaced first; if it came later, it would turn the &lt; just written into &amp;lt;.
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

juce::String colourOf (juce::uint32 argb)
{
    // Keeps the low 24 bits and drops alpha: 0xFF00A0FF gives "#00a0ff", and 0x0000FF is padded to
    // "#0000ff".
    return "#" + juce::String::toHexString ((int) (argb & 0xFFFFFFu)).paddedLeft ('0', 6);
}

// A polyline through values spread evenly over the plot's width, top to bottom from high to low.
juce::String polyline (const std::vector<float>& values, float low, float high, const juce::String& colour)
{
    juce::String points;
    for (size_t i = 0; i < values.size(); ++i)
    {
        // A single value sits at x = 0; otherwise the first lands at 0 and the last at plotWidth.
        const float x = values.size() > 1 ? (float) i * plotWidth / (float) (values.size() - 1) : 0.0f;
        const float clamped = juce::jlimit (low, high, values[i]);
        // With low -100 and high 0, a value of -25 lands at y = 25 / 100 * 120 = 30; values
        // outside the range are clamped to the edges.
        const float y = (high - clamped) / (high - low) * plotHeight;
        points << juce::String (x, 1) << "," << juce::String (y, 1) << " ";
    }
    return "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\" points=\"" + points.trimEnd() + "\"/>";
}

juce::String svg (const juce::String& title, const juce::String& body, const juce::String& axis)
{
    // The viewBox matches plotWidth and plotHeight, so polyline coordinates map straight into it.
    return "<figure><svg viewBox=\"0 0 " + juce::String (plotWidth) + " " + juce::String (plotHeight) + "\" role=\"img\" aria-label=\"" + escape (title)
           + "\"><rect width=\"100%\" height=\"100%\" fill=\"#15171a\"/>" + body + "</svg><figcaption>" + escape (title) + " <span>" + escape (axis)
           + "</span></figcaption></figure>\n";
}

juce::String spectrumPlot (const TourEntry& entry)
{
    // Grid lines at 100 Hz, 1 kHz and 10 kHz on the 20 Hz to 20 kHz log axis.
    juce::String grid;
    for (const double frequency : { 100.0, 1000.0, 10000.0 })
    {
        // Position on a three-decade log axis from 20 Hz: 1 kHz gives ln 50 / ln 1000 * 320 ≈
        // 181.2, and 100 Hz gives about 74.6.
        const double x = std::log (frequency / 20.0) / std::log (1000.0) * plotWidth;
        grid << "<line x1=\"" << juce::String (x, 1) << "\" x2=\"" << juce::String (x, 1) << "\" y1=\"0\" y2=\"" << plotHeight << "\" stroke=\"#333\"/>";
    }
    auto body = grid;
    // An instrument's input is silence, so only its output is drawn.
    if (! entry.instrument)
        body << polyline (entry.inputSpectrum, spectrumFloorDb, 0.0f, "#8a8f96");
    body << polyline (entry.outputSpectrum, spectrumFloorDb, 0.0f, colourOf (entry.accent));
    return svg ("Spectrum", body, entry.instrument ? "output; 20 Hz to 20 kHz, -100 to 0 dB" : "input grey, output coloured; 20 Hz to 20 kHz, -100 to 0 dB");
}

juce::String reductionPlot (const TourEntry& entry)
{
    float deepest = 0.0f;
    std::vector<float> depth;
    for (const float value : entry.reduction)
        depth.push_back (std::abs (value)), deepest = std::max (deepest, std::abs (value));
    // Products that barely reduce gain get no plot at all.
    if (deepest < 0.01f)
        return {};
    // The scale rounds up to a multiple of 6 dB: a deepest value of 7.3 gives 12.
    const float scale = std::ceil (deepest / 6.0f) * 6.0f;
    for (auto& value : depth)
        value = -value;
    // Length of the track: 375 readings of 512 / 48000 s each make 4.0 s.
    const auto seconds = juce::String (entry.blockSeconds * (double) depth.size(), 1);
    return svg ("Gain reduction", polyline (depth, -scale, 0.0f, colourOf (entry.accent)), "0 to " + seconds + " s, 0 to -" + juce::String (scale, 0) + " dB");
}

juce::String player (const juce::String& label, const juce::String& file)
{
    // An empty file name means no player, so instruments show no Dry and products without a
    // setting show no Setting.
    if (file.isEmpty())
        return {};
    return "<label>" + escape (label) + " <audio controls preload=\"none\" src=\"" + escape (file) + "\"></audio></label>\n";
}

juce::String figures (const TourEntry& entry)
{
    juce::String rows;
    const auto row = [&rows] (const char* name, const juce::String& value) { rows << "<tr><th>" << name << "</th><td>" << value << "</td></tr>"; };
    // Input figures appear only for effects, since an instrument's input is silence.
    if (! entry.instrument)
        row ("Input peak / RMS", juce::String (entry.inputPeakDb, 1) + " / " + juce::String (entry.inputRmsDb, 1) + " dB");
    row ("Output peak / RMS", juce::String (entry.outputPeakDb, 1) + " / " + juce::String (entry.outputRmsDb, 1) + " dB");
    row ("Latency", juce::String (entry.latencySamples) + " samples");
    row ("Real-time factor", juce::String (entry.realTimeFactor, 0) + "x");
    return "<table>" + rows + "</table>\n";
}

juce::String section (const TourEntry& entry)
{
    juce::String html;
    // The id p<ProductId> gives each section an anchor, and the accent colours its top border.
    html << "<section id=\"p" << entry.productId << "\" style=\"border-top-color:" << colourOf (entry.accent) << "\">\n"
         << "<h2>" << entry.productId << " " << escape (entry.name) << "</h2><p class=\"description\">" << escape (entry.description) << "</p>\n"
         << "<img src=\"" << escape (entry.picture) << "\" alt=\"The editor of " << escape (entry.name) << "\">\n"
         << "<div class=\"players\">" << player ("Dry", entry.dry) << player (entry.instrument ? "Phrase" : "Defaults", entry.defaults)
         << player ("Setting", entry.characterful) << "</div>\n";
    if (! entry.setting.isEmpty())
        html << "<p class=\"setting\">Setting: " << escape (entry.setting.joinIntoString (", ")) << "</p>\n";
    html << "<div class=\"plots\">" << spectrumPlot (entry) << reductionPlot (entry) << "</div>\n" << figures (entry) << "</section>\n";
    return html;
}

constexpr const char* style = R"(body{margin:0;padding:24px;background:#0e0f11;color:#d8dadd;font:14px/1.4 sans-serif}
h1{font-weight:600;margin:0 0 4px}main{display:grid;grid-template-columns:repeat(auto-fill,minmax(560px,1fr));gap:20px}
section{background:#1c1e22;border-top:4px solid;padding:14px;border-radius:4px}h2{margin:0;font-size:18px}
.description{margin:2px 0 10px;color:#9a9ea5}img{width:100%;height:auto;display:block;border-radius:2px}
.players{display:flex;flex-direction:column;gap:4px;margin:10px 0}.players label{display:flex;align-items:center;gap:8px}
.players label audio{flex:1;height:32px}.setting{color:#9a9ea5;margin:4px 0}.plots{display:flex;flex-wrap:wrap;gap:10px}
figure{margin:0;flex:1;min-width:240px}svg{width:100%;height:auto;display:block}figcaption{font-size:12px;color:#9a9ea5}
figcaption span{color:#6d7178}table{border-collapse:collapse;margin-top:8px}th{text-align:left;font-weight:400;color:#9a9ea5;padding-right:16px})";

// After load, sets data-broken-images on body to the sources of images that did not load, or to
// none. The body starts as unchecked, so anything reading the attribute can tell whether the check
// ran.
constexpr const char* brokenImageCheck = R"(window.addEventListener('load',function(){var broken=[];
for(var i=0;i<document.images.length;++i){var image=document.images[i];if(!(image.complete&&image.naturalWidth>0))broken.push(image.getAttribute('src'));}
document.body.setAttribute('data-broken-images',broken.length?broken.join(' '):'none');});)";
} // namespace

juce::String tourPage (const std::vector<TourEntry>& entries)
{
    juce::String html;
    html << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Vek suite: a tour</title>\n<style>" << style << "</style>\n"
         << "<script>" << brokenImageCheck << "</script></head>\n<body data-broken-images=\"unchecked\">\n<h1>Vek suite: a tour</h1>\n"
         << "<p>" << (int) entries.size() << " products: the effects play the demonstration programme with their defaults and with one characterful setting, "
         << "the instruments a short phrase. Pictures are the editors after the programme.</p>\n<main>\n";
    // Sections follow the order of entries, which is the order the products were toured.
    for (const auto& entry : entries)
        html << section (entry);
    html << "</main>\n</body></html>\n";
    return html;
}

juce::StringArray referencedFiles (const std::vector<TourEntry>& entries)
{
    juce::StringArray files;
    // Empty names are skipped and each repeat is kept once, in the order first seen.
    for (const auto& entry : entries)
        for (const auto& file : { entry.picture, entry.dry, entry.defaults, entry.characterful })
            if (file.isNotEmpty())
                files.addIfNotAlreadyThere (file);
    return files;
}
