// zelvane-bake music: renders the track and writes "muzikler/funk_me.mp3".
#include <cstdio>
#include <string>
#include <vector>

#include "bake.h"
#include "common/files.h"
#include "common/report.h"
#include "music/music.h"
#include "timeline/content_files.h"

// The whole track is rendered and encoded in memory first, so a failed encode returns false before
// WriteFile is called and nothing is written.
bool BakeMusic(const std::string& veriDir) {
    const bake::music::StereoTrack track = bake::music::RenderTrack();
    std::vector<uint8_t> mp3;
    std::string error;
    if (!bake::music::EncodeMp3(track, &mp3, &error)) {
        bake::ReportFile(bake::UnderVeri(content::kMusic), error);
        return false;
    }
    // Only the write puts veriDir in front of the path; its result goes straight to the caller,
    // with no report added here.
    return bake::WriteFile(veriDir + "/" + bake::UnderVeri(content::kMusic), mp3);
}
