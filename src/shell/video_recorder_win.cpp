// The recorder of the Windows build. Encoding through ffmpeg.exe is not
// there yet: --record says so in one line and the run ends with status 1
// before anything is drawn or written.
#include "shell/video_recorder.h"

VideoRecorder::VideoRecorder() = default;
VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::Start(const RecordSettings&, std::string* error) {
    *error = "cannot record: recording is not available in the Windows build yet";
    return false;
}

uint8_t* VideoRecorder::FrameBuffer() { return nullptr; }
void VideoRecorder::SubmitFrame() {}
void VideoRecorder::WriterLoop() {}
void VideoRecorder::ReportProgress(bool) {}
double VideoRecorder::ElapsedSeconds() const { return 0.0; }

bool VideoRecorder::Finish(std::string* error) {
    *error = "the recording never started";
    return false;
}

void VideoRecorder::Abort() {}
