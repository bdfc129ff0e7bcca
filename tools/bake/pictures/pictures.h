// The show's pictures. Each maker draws one picture (or a picture and its
// mask) at its final size; BakePictures writes them all under veri/.
#pragma once

#include <string>
#include <vector>

#include "pictures/raster.h"

namespace pictures {

// Shared looks.
// Chrome lettering: the coverage shaded as polished metal reflecting a sky
// over a warm floor, the horizon line at the given fraction of [top, bottom].
Image ChromeLetters(const Mask& coverage, float top, float bottom, int bevel, float horizon = 0.55f);
// Desaturates and darkens a picture (the unlit state of the loading card).
Image Unlit(const Image& img, float level);
// Pictures shown through a mask picture and added weighted by their own
// colour: MaskPicture is the mask (black in the shape, white where the scene
// shows through); FinishMasked fades the picture out with the shape's
// coverage (times coverGain), stores square roots, since the show's blend
// squares the colour, and leaves exact black where the mask is white.
Image MaskPicture(const Mask& shape);
void FinishMasked(Image& img, const Mask& shape, float coverGain);

// The pictures, one maker each.
Image LoadingCard(bool lit);                  // resim/noload.jpg, resim/loaded.jpg
Image FontSheet();                            // arabirim/font.bmp
Image CursorPicture(bool mask);               // arabirim/mouse.bmp, arabirim/mousem.bmp
Image SliderMetal();                          // arabirim/dugme.jpg
Image IntroBackground();                      // resim/arka.jpg
Image LogoLettering();                        // resim/quorvel.bmp
Image RobotPlating();                         // resim/robot.bmp
Image RoundParticle();                        // resim/yuvarlak.bmp
Image Space();                                // resim/uzay.jpg
Image DarkSpace();                            // resim/uzay2.jpg
Image BlueTile();                             // resim/mavi.jpg
Image Colourful();                            // resim/rengarenk.jpg
Image CreditStrip();                          // resim/credit.jpg
Image Portrait(int who);                      // 0 pemrus1, 1 sulmerak, 2 tarvond
Image ChromeReflection();                     // resim/yansi.jpg
Image CyborgHead(bool mask);                  // resim/robocop.bmp, resim/robocopmask.bmp
Image TitleLettering(bool mask);              // resim/zolt.bmp, resim/zoltmask.bmp
Image SquareGlow();                           // resim/renks.bmp
Image EndPicture();                           // resim/theend.jpg

// Every file the group writes, relative to veri/.
std::vector<std::string> PictureFiles();

}  // namespace pictures
