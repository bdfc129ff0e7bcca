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
//
// A file is read again only once its writes have settled: it must keep the
// same size and times for kSettleMs (an empty file, which is where every
// truncating writer starts, for kEmptySettleMs), and a file that changes
// while it is read is not used. So a picture written in place over a second
// is read once, whole, and never drawn half written.
#pragma once

#include <GL/gl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/result.h"
#include "timeline/content_files.h"

class MeshModel;
class VertexAnimation;

class ContentShelf {
public:
    // How long a changed file must keep still before it is read. ImageMagick
    // writing a 4096 x 4096 BMP or a 3000 x 3000 JPEG leaves its file still
    // for at most about 100 ms once the first bytes are in, but empty for up
    // to 1.5 s after it truncates it.
    static constexpr int64_t kSettleMs = 200;
    static constexpr int64_t kEmptySettleMs = 5000;

    // Milliseconds on a clock that only goes forward.
    using Clock = std::function<int64_t()>;
    ContentShelf();
    explicit ContentShelf(Clock clock);

    // Each loads a file (a row of the content table, or one of the same
    // kinds) and keeps it on the shelf. The result is the read's: ok when
    // it loaded, and it may have something to say even then (a damaged
    // picture shown as far as it decodes, a model that draws nothing); the
    // caller reports it. A picture is read by the reader its kind chooses
    // (assets/picture_reader.h) and goes into *texture: a new name when it
    // is 0, else the same name with new contents.
    platform::Result Load(const content::File& file, GLuint* texture);
    platform::Result Load(const content::File& file, MeshModel* model);
    platform::Result Load(const content::File& file, VertexAnimation* animation);

    // Where the content table's rows go: the owner of a row (a scene, or
    // the shell for its own files and the shared ones) binds it by name to
    // the member it draws, and the shell loads the table in its order.
    void Bind(const char* name, GLuint* texture);
    void Bind(const char* name, MeshModel* model);
    void Bind(const char* name, VertexAnimation* animation);
    bool Bound(const char* name) const;
    // Loads the row into what its name is bound to, as Load does; false,
    // and silent, when nothing is bound to it.
    platform::Result LoadBound(const content::File& file);

    struct Reload {
        int loaded = 0;   // files read again and in use
        int failed = 0;   // files that changed but could not be used
        int waiting = 0;  // files that changed and are still being written
        // What to tell, in order, one for each file read again: reloaded,
        // or why the old content stays.
        std::vector<platform::Result> said;
    };
    // Reads again every file on the shelf that changed since it was last
    // read and has settled since (each says in Reload::said: reloaded, or
    // why the old content stays). A file is tried once per change. Needs
    // the GL context.
    Reload ReloadChanged();
    // The same for the files the last look found still being written only.
    Reload ReloadWaiting();
    bool waiting() const;

    // The files on the shelf, in the order they were first loaded.
    std::vector<std::string> Files() const;

private:
    using Kind = content::Kind;

    // What identifies one version of a file: a new write changes its
    // modification or change time or its size; a rename puts another inode
    // in its place.
    using FileStamp = platform::FileStamp;
    static FileStamp StampOf(const std::string& file);

    struct Entry {
        Kind kind = Kind::BmpPicture;
        std::string file;      // the file read
        std::string loadName;  // what the loader is given (the name the show gives it)
        void* target = nullptr;  // GLuint, MeshModel or VertexAnimation
        FileStamp stamp;       // as it stood before it was last read
        bool waiting = false;  // changed since, not yet settled:
        FileStamp seen;        // as it stands since
        int64_t seenSinceMs = 0;
    };
    // A row's name bound to its target.
    struct Binding {
        std::string name;
        enum class Target { Texture, Model, Animation } type;
        void* target;
    };
    void BindTarget(const char* name, Binding::Target type, void* target);

    // Stamps the file and keeps the entry (one per target: a target loaded
    // again replaces its entry).
    void Keep(Kind kind, const std::string& file, const char* loadName, void* target);
    // Looks at the entries (all, or the waiting ones) and reads again those
    // that changed and settled.
    Reload Look(bool all);
    // Ok when the new version, which stood as `expected`, is in use; else
    // why not, as the loader words it. With *moved set the file changed
    // while it was read (its content is not used and nothing is said).
    platform::Result ReadAgain(const Entry& entry, const FileStamp& expected, bool* moved);

    // The one way a picture reaches GL, for first loads and reloads alike:
    // decoded by its kind's reader from the file the show names `name`, put
    // into *texture when `accept` takes the reader's result (a new name when
    // it has none yet, else the same name with new contents, so every scene
    // that borrowed the name draws the new one), and freed. Says nothing:
    // the reader's result is returned.
    using Accept = std::function<bool(const platform::Result&)>;
    static platform::Result PutPicture(Kind kind, const char* name, GLuint* texture, const Accept& accept);
    // A first load of a model or an animation, kept on the shelf.
    template <class Content>
    platform::Result LoadContent(const content::File& file, Content* content);

    Clock clock_;
    std::vector<Entry> entries_;
    std::vector<Binding> bindings_;
};
