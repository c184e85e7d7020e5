/*
 * On Linux, captureWindow opens its own X display connection, reads the window's pixels with
 * XGetImage and converts each pixel into an RGB image, then closes the connection. On other
 * platforms, or when there is no peer or display, it returns an invalid image.
 * tolerateWindowSystemErrors installs a process-wide handler that ignores X errors.
 */
#include "WindowCapture.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

juce::Image captureWindow (juce::Component& window)
{
#if JUCE_LINUX
    auto* peer = window.getPeer();
    Display* display = XOpenDisplay (nullptr);
    if (peer == nullptr || display == nullptr)
        return {};

    const auto handle = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
    XWindowAttributes attributes;
    XImage* pixels = XGetWindowAttributes (display, handle, &attributes) != 0
                       ? XGetImage (display, handle, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap)
                       : nullptr;
    juce::Image image;
    if (pixels != nullptr)
    {
        // The image has no alpha and is not cleared, because the loop below writes every pixel.
        image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
        // Channels by the visual's masks (8 bits each on the usual 24-bit TrueColor visuals).
        auto channel = [] (unsigned long pixel, unsigned long mask) {
            int shift = 0;
            // The shift is the number of zero bits below the mask. For example, mask 0xff0000
            // gives a shift of 16, and the & 0xff then keeps that channel's 8 bits.
            while (mask != 0 && (mask & 1) == 0)
                mask >>= 1, ++shift;
            return (juce::uint8) ((pixel >> shift) & 0xff);
        };
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (pixels, x, y);
                image.setPixelAt (x, y, juce::Colour (channel (pixel, pixels->red_mask), channel (pixel, pixels->green_mask), channel (pixel, pixels->blue_mask)));
            }
        // The XImage is freed before XCloseDisplay ends the connection it came from.
        XDestroyImage (pixels);
    }
    XCloseDisplay (display);
    return image;
#else
    juce::ignoreUnused (window);
    return {};
#endif
}

void tolerateWindowSystemErrors()
{
#if JUCE_LINUX
    // Returning 0 makes each protocol error be dropped instead of ending the process; this
    // replaces any earlier handler.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
}
