// A stand-in ffmpeg.exe for the Windows recording test: it reads the whole
// frame stream from its standard input, checks that the music it was given
// (the second -i) opens and holds an MP3's first bytes, and writes the byte
// count into its output (the last argument). Messages go to stderr as
// ffmpeg's would.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int main() {
    // The wide command line, as the real ffmpeg reads it (names with
    // non-ASCII letters).
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    const wchar_t* music = nullptr;
    int inputs = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wcscmp(argv[i], L"-i") == 0 && ++inputs == 2) music = argv[i + 1];
    if (music) {
        FILE* in = _wfopen(music, L"rb");
        unsigned char head[3] = {0, 0, 0};
        if (!in || std::fread(head, 1, 3, in) != 3) {
            std::fprintf(stderr, "%ls: cannot read the music\n", music);
            return 1;
        }
        std::fclose(in);
        const bool mp3 = (head[0] == 'I' && head[1] == 'D' && head[2] == '3') || (head[0] == 0xff && (head[1] & 0xe0) == 0xe0);
        if (!mp3) {
            std::fprintf(stderr, "%ls: Invalid data found when processing input\n", music);
            return 1;
        }
    }
    _setmode(_fileno(stdin), _O_BINARY);  // frames, not text
    unsigned long long total = 0;
    static char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) total += n;
    FILE* out = _wfopen(argv[argc - 1], L"wb");
    if (!out) return 1;
    std::fprintf(out, "%llu bytes of frames, music %s\n", total, music ? "yes" : "no");
    std::fclose(out);
    return 0;
}
