// ContentShelf: every picture, model and animation the show loaded, each with
// the file it came from and how that file stood on disk when it was read, so
// that what changes on disk can be loaded again while the show runs.
//
// A picture goes into the texture it already had, under the same name, so
// every scene that owns or borrows it draws the new one. A model or an
// animation loads into a fresh object that takes the live one's place only
// when it loaded. A file that can't be loaded (or whose decoder complains,
// as it does for a half-written picture) leaves the old content on screen
// and says so in one line.
#pragma once

#include <GL/gl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MeshModel;
class VertexAnimation;

class ContentShelf {
public:
    // Each loads exactly as the plain loader does (the same GL calls, the
    // same messages, the same result) and keeps the file on the shelf.
    bool LoadBmpTexture(GLuint* texture, const char* fileName);
    bool LoadJpegTexture(GLuint* texture, const char* baseName);  // baseName + ".jpg"
    bool LoadModel(MeshModel* model, const char* path);
    bool LoadAnimation(VertexAnimation* animation, const char* path);

    struct Reload {
        int loaded = 0;  // files read again and in use
        int failed = 0;  // files that changed but could not be used
    };
    // Reads again every file on the shelf that changed since it was last
    // read (one line each on stderr: reloaded, or why the old content
    // stays). A file is tried once per change. Needs the GL context.
    Reload ReloadChanged();

    // The files on the shelf, in the order they were first loaded.
    std::vector<std::string> Files() const;

private:
    enum class Kind { BmpPicture, JpegPicture, Model, Animation };

    // What identifies one version of a file: a new write changes its
    // modification or change time or its size; a rename puts another inode
    // in its place.
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modified = 0;  // ns
        int64_t changed = 0;   // ns
        bool operator==(const FileStamp& other) const;
    };
    static FileStamp StampOf(const std::string& file);

    struct Entry {
        Kind kind;
        std::string file;      // the file read, as the loader names it
        std::string loadName;  // what the loader is given (a JPEG's base name)
        void* target;          // GLuint, MeshModel or VertexAnimation
        FileStamp stamp;       // as it stood before it was last read
    };
    // Stamps the file and keeps the entry (one per target: a target loaded
    // again replaces its entry).
    void Keep(Kind kind, const std::string& file, const char* loadName, void* target);
    // True when the new version is in use.
    bool ReadAgain(const Entry& entry, std::string* why);

    std::vector<Entry> entries_;
};
