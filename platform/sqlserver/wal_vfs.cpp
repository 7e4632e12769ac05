// The engine's file layer: SQLite's own, except that a WAL frame reaches the
// file in one write. SQLite writes each frame of a commit as two writes, its
// 24-byte header and then the page right behind it; here the header waits for
// the page (nothing else happens on the file in between) and both go out as
// one write. Any other call on the file writes a waiting header first.
#include "platform/sqlserver/wal_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tovix::sql::detail {

namespace {

// The size of a WAL frame header: on a WAL file, xWrite holds back a write of exactly this many
// bytes instead of passing it on.
constexpr int kFrameHeader = 24;

// SQLite allocates szOsFile bytes per open file, and walVfsName sets that to sizeof(File) plus the
// size the default VFS needs, so the underlying file fits right after this struct; base comes
// first so the sqlite3_file pointer SQLite passes can be cast to File.
struct File {
    sqlite3_file base;
    sqlite3_file *real;       // the file of the VFS underneath, right after this struct
    bool wal;
    // Either 0 or kFrameHeader; when non-zero, header holds bytes that belong at offset pendingAt
    // but have not reached the file yet.
    int pending;              // bytes of a frame header waiting
    sqlite3_int64 pendingAt;
    unsigned char header[kFrameHeader];
    // Only grows, to the largest header-plus-page seen, and is freed in xClose; joinedSize is its
    // capacity.
    unsigned char *joined;    // header and page, written together (sqlite3_malloc)
    int joinedSize;
};

// The default VFS found on the first call of walVfsName; g_vfs is a copy of it with its own open
// and forwarding functions, and g_methods is shared by every file opened through g_vfs.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

File *self(sqlite3_file *f) { return reinterpret_cast<File *>(f); }

// Writes a waiting header at its own offset; pending is cleared before the write, so the header is
// written at most once whatever the write returns.
int flush(File *f)
{
    if (!f->pending)
        return SQLITE_OK;
    const int n = f->pending;
    f->pending = 0;
    return f->real->pMethods->xWrite(f->real, f->header, n, f->pendingAt);
}

// The waiting header goes out first, the underlying file is closed even if that write failed, and
// the header's error wins over the close's.
int xClose(sqlite3_file *pf)
{
    File *f = self(pf);
    int rc = flush(f);
    const int rc2 = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    sqlite3_free(f->joined);
    f->joined = nullptr;
    return rc != SQLITE_OK ? rc : rc2;
}

// Flushing first lets a read that covers the waiting header's bytes see them.
int xRead(sqlite3_file *pf, void *buf, int n, sqlite3_int64 at)
{
    File *f = self(pf);
    if (int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xRead(f->real, buf, n, at);
}

int xWrite(sqlite3_file *pf, const void *buf, int n, sqlite3_int64 at)
{
    File *f = self(pf);
    if (f->wal) {
        // The joined case, for example a header waiting at 32 with pending 24 and then a 4096-byte
        // page written at 56: one write of 4120 bytes at 32.
        if (f->pending && at == f->pendingAt + f->pending) {
            // The page behind its header: one write.
            const int size = f->pending + n;
            // If realloc fails, joined keeps its old buffer and size, the check below fails, and
            // the header is flushed on its own before the page is written alone.
            if (size > f->joinedSize) {
                auto *grown = static_cast<unsigned char *>(sqlite3_realloc(f->joined, size));
                if (grown) {
                    f->joined = grown;
                    f->joinedSize = size;
                }
            }
            if (size <= f->joinedSize) {
                std::memcpy(f->joined, f->header, size_t(f->pending));
                std::memcpy(f->joined + f->pending, buf, size_t(n));
                const sqlite3_int64 start = f->pendingAt;
                f->pending = 0;
                return f->real->pMethods->xWrite(f->real, f->joined, size, start);
            }
        }
        // Any other write on the WAL file puts the waiting header out first, so writes reach the
        // file in the order SQLite issued them.
        if (int rc = flush(f); rc != SQLITE_OK)
            return rc;
        // Returns success to SQLite though nothing has been written; the bytes go out with the
        // next write or with any other call on the file.
        if (n == kFrameHeader) {
            std::memcpy(f->header, buf, size_t(n));
            f->pending = n;
            f->pendingAt = at;
            return SQLITE_OK;
        }
    }
    // Files that are not WAL files, and WAL writes that are neither headers nor joined pages, go
    // straight to the underlying file.
    return f->real->pMethods->xWrite(f->real, buf, n, at);
}

// Every other call on the file: the waiting header first, then the call.
#define TOVIX_FORWARD(name, params, args)                                                                        \
    int name params                                                                                              \
    {                                                                                                            \
        File *f = self(pf);                                                                                      \
        if (int rc = flush(f); rc != SQLITE_OK)                                                                  \
            return rc;                                                                                           \
        return f->real->pMethods->name args;                                                                     \
    }

TOVIX_FORWARD(xTruncate, (sqlite3_file * pf, sqlite3_int64 size), (f->real, size))
TOVIX_FORWARD(xSync, (sqlite3_file * pf, int flags), (f->real, flags))
TOVIX_FORWARD(xFileSize, (sqlite3_file * pf, sqlite3_int64 *size), (f->real, size))
TOVIX_FORWARD(xLock, (sqlite3_file * pf, int lock), (f->real, lock))
TOVIX_FORWARD(xUnlock, (sqlite3_file * pf, int lock), (f->real, lock))
TOVIX_FORWARD(xCheckReservedLock, (sqlite3_file * pf, int *out), (f->real, out))
TOVIX_FORWARD(xFileControl, (sqlite3_file * pf, int op, void *arg), (f->real, op, arg))
TOVIX_FORWARD(xShmMap, (sqlite3_file * pf, int region, int size, int extend, void volatile **out),
              (f->real, region, size, extend, out))
TOVIX_FORWARD(xShmLock, (sqlite3_file * pf, int offset, int n, int flags), (f->real, offset, n, flags))
TOVIX_FORWARD(xShmUnmap, (sqlite3_file * pf, int deleteFlag), (f->real, deleteFlag))
TOVIX_FORWARD(xFetch, (sqlite3_file * pf, sqlite3_int64 at, int n, void **out), (f->real, at, n, out))
TOVIX_FORWARD(xUnfetch, (sqlite3_file * pf, sqlite3_int64 at, void *p), (f->real, at, p))
#undef TOVIX_FORWARD

int xSectorSize(sqlite3_file *pf) { return self(pf)->real->pMethods->xSectorSize(self(pf)->real); }
// Like xSectorSize, this leaves a waiting header in place, since neither call touches the file's
// contents.
int xDeviceCharacteristics(sqlite3_file *pf)
{
    return self(pf)->real->pMethods->xDeviceCharacteristics(self(pf)->real);
}
// xShmBarrier returns nothing, so an error from flush is dropped here.
void xShmBarrier(sqlite3_file *pf)
{
    File *f = self(pf);
    flush(f);
    f->real->pMethods->xShmBarrier(f->real);
}

// The memset clears pending and joined and sets base.pMethods to null; f + 1 is the memory
// szOsFile reserved for the underlying file.
int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *pf, int flags, int *outFlags)
{
    File *f = self(pf);
    std::memset(f, 0, sizeof(File));
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    // pf->pMethods is still null from the memset here, so SQLite will not call xClose on this
    // file.
    if (rc != SQLITE_OK || !f->real->pMethods) {
        // SQLite calls no method of a file whose open failed.
        return rc;
    }
    // Only files SQLite opens as WAL files get their headers joined to pages.
    f->wal = (flags & SQLITE_OPEN_WAL) != 0;
    // Same version as the file underneath: SQLite asks for the shared-memory
    // and mapping methods only when it has them.
    static std::once_flag once;
    // Filled once, from the methods of the first file opened successfully; iVersion is copied from
    // them so SQLite asks for the shared-memory and mapping methods only when the underlying
    // methods have them.
    std::call_once(once, [&] {
        const sqlite3_io_methods *m = f->real->pMethods;
        g_methods.iVersion = m->iVersion;
        g_methods.xClose = xClose;
        g_methods.xRead = xRead;
        g_methods.xWrite = xWrite;
        g_methods.xTruncate = xTruncate;
        g_methods.xSync = xSync;
        g_methods.xFileSize = xFileSize;
        g_methods.xLock = xLock;
        g_methods.xUnlock = xUnlock;
        g_methods.xCheckReservedLock = xCheckReservedLock;
        g_methods.xFileControl = xFileControl;
        g_methods.xSectorSize = xSectorSize;
        g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
        g_methods.xShmMap = m->iVersion >= 2 ? xShmMap : nullptr;
        g_methods.xShmLock = m->iVersion >= 2 ? xShmLock : nullptr;
        g_methods.xShmBarrier = m->iVersion >= 2 ? xShmBarrier : nullptr;
        g_methods.xShmUnmap = m->iVersion >= 2 ? xShmUnmap : nullptr;
        g_methods.xFetch = m->iVersion >= 3 ? xFetch : nullptr;
        g_methods.xUnfetch = m->iVersion >= 3 ? xUnfetch : nullptr;
    });
    // Set only after the underlying open succeeded, so every method above can rely on
    // f->real->pMethods.
    pf->pMethods = &g_methods;
    return rc;
}

// The VFS-level calls need no per-file state and pass g_real, not this VFS, as the first argument
// of the default VFS's functions.
int vDelete(sqlite3_vfs *, const char *name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int vAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return g_real->xAccess(g_real, name, flags, out); }
int vFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void *vDlOpen(sqlite3_vfs *, const char *name) { return g_real->xDlOpen(g_real, name); }
void vDlError(sqlite3_vfs *, int n, char *out) { g_real->xDlError(g_real, n, out); }
void (*vDlSym(sqlite3_vfs *, void *h, const char *sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void vDlClose(sqlite3_vfs *, void *h) { g_real->xDlClose(g_real, h); }
int vRandomness(sqlite3_vfs *, int n, char *out) { return g_real->xRandomness(g_real, n, out); }
int vSleep(sqlite3_vfs *, int us) { return g_real->xSleep(g_real, us); }
int vCurrentTime(sqlite3_vfs *, double *out) { return g_real->xCurrentTime(g_real, out); }
int vGetLastError(sqlite3_vfs *, int n, char *out) { return g_real->xGetLastError(g_real, n, out); }
int vCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) { return g_real->xCurrentTimeInt64(g_real, out); }
int vSetSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr p)
{
    return g_real->xSetSystemCall(g_real, name, p);
}
sqlite3_syscall_ptr vGetSystemCall(sqlite3_vfs *, const char *name) { return g_real->xGetSystemCall(g_real, name); }
const char *vNextSystemCall(sqlite3_vfs *, const char *name) { return g_real->xNextSystemCall(g_real, name); }

} // namespace

// The first call builds and registers the VFS, not as the default since the second argument is 0;
// later calls return the same name, and the static initialisation runs once even under concurrent
// callers.
const char *walVfsName()
{
    static const char *name = [] {
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = *g_real;
        // Capped at 3, the version whose fields end with xNextSystemCall, the last one set below.
        g_vfs.iVersion = std::min(g_real->iVersion, 3);
        // Room for File followed by the default VFS's own file object, which xOpen places at f +
        // 1.
        g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
        g_vfs.zName = "tovix-wal";
        g_vfs.pNext = nullptr;
        g_vfs.pAppData = nullptr;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = vDelete;
        g_vfs.xAccess = vAccess;
        g_vfs.xFullPathname = vFullPathname;
        g_vfs.xDlOpen = vDlOpen;
        g_vfs.xDlError = vDlError;
        g_vfs.xDlSym = vDlSym;
        g_vfs.xDlClose = vDlClose;
        g_vfs.xRandomness = vRandomness;
        g_vfs.xSleep = vSleep;
        g_vfs.xCurrentTime = vCurrentTime;
        g_vfs.xGetLastError = vGetLastError;
        g_vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
        g_vfs.xSetSystemCall = vSetSystemCall;
        g_vfs.xGetSystemCall = vGetSystemCall;
        g_vfs.xNextSystemCall = vNextSystemCall;
        sqlite3_vfs_register(&g_vfs, 0);
        return g_vfs.zName;
    }();
    return name;
}

} // namespace tovix::sql::detail
