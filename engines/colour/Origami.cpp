#include "ColourEngine.h"

// Origami, wavefolder: Offset shifts the input, Fold scales it, Symmetry scales the negative side,
// and a triangle folds it back into [-1, 1]; no filter.
namespace veksuite
{

void ColourEngine::processOrigami (Frame& frame, const float* p)
{
    const float fold = p[0], symmetry = p[1], offset = p[2];
    drive.process (frame.wet, [fold, symmetry, offset] (float u) {
        float c = fold * (u + offset);
        c = c < 0.0f ? c * symmetry : c;
        return colour::triangleFold (c);
    });
    removeDc (frame);
}

} // namespace veksuite
