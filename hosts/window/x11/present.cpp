// The X11 present path: MIT-SHM image, pixmap, and an XRender composite scaled by the server.
#include "hosts/window/x11/present.h"

#include <SDL_syswm.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/window/present.h"
#include "hosts/window/x11/window.h"
#include "machine/vga.h"

namespace window {

namespace {

bool attachFailed = false;

int OnAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// A run of output pixels along one axis, [begin, end) of the window, that one fixed-point scale
// and offset draw exactly.
struct Span {
    int begin, end;
    XFixed scale, offset;
};

// XRender's affine nearest sampling along one axis, as pixman computes it: the output pixel x is
// sampled at m * x + (m + 1) / 2 + c (16.16 fixed point, x + 1/2 rounded once), less the
// smallest step, truncated. The spans of the picture at `offset` in the window, each as long as
// some m near the exact ratio keeps every pixel of it on the source pixel the host's Axis
// gives it: one span for a whole multiple, a few where the ratio has no exact fixed-point form.
// None when an offset does not fit 16.16 fixed point (a window some 30000 pixels across).
std::vector<Span> Spans(const Axis& axis, int sources, int offset) {
    const int length = int(axis.source.size());
    const int64_t ideal = (int64_t(sources) << 16) / length;
    std::vector<Span> spans;
    for (int begin = 0; begin < length;) {
        Span best = {begin, begin, 0, 0};
        for (int64_t m = ideal - 2; m <= ideal + 2; ++m) {
            // b = (m + 1) / 2 + c - 1 must put m * j + b in [s << 16, (s + 1) << 16) for each j.
            int64_t lo = INT64_MIN, hi = INT64_MAX;
            int j = begin;
            for (; j < length; ++j) {
                const int64_t s = axis.source[size_t(j)];
                const int64_t l = std::max(lo, (s << 16) - m * j);
                const int64_t h = std::min(hi, ((s + 1) << 16) - 1 - m * j);
                if (l > h) break;
                lo = l;
                hi = h;
            }
            if (j > best.end) {
                const int64_t c = (lo + hi) / 2 + 1 - (m + 1) / 2 - m * offset;
                if (c < INT32_MIN || c > INT32_MAX) return {};
                best = {begin, j, XFixed(m), XFixed(c)};
            }
        }
        best.begin += offset;
        best.end += offset;
        spans.push_back(best);
        begin = best.end - offset;
    }
    return spans;
}

}  // namespace

struct X11Present::Server {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    XShmSegmentInfo shm = {};
    XImage* image = nullptr;
    Pixmap pixmap = 0;
    // Where the server supports it, the pixmap is the shared image itself, and a put of one pixel
    // into `marker` after each drawing says when the server has read it.
    bool shared = false;
    Pixmap marker = 0;
    GC gc = nullptr;
    Picture source = 0, target = 0;
    int completion = 0;     // the type of MIT-SHM's completion event
    unsigned long put = 0;  // the serial of the last put of the image (or of the marker)
    bool reading = false;   // the server may not have read the image of that put yet
    SDL_Surface* surface = nullptr;
    int windowWidth = 0, windowHeight = 0, width = 0, height = 0;
    SDL_Rect picture = {};  // where the picture lies in the window
    Axis columns, rows;
    std::vector<Span> columnSpans, rowSpans;
    const Span *column = nullptr, *row = nullptr;  // the spans of the transform last set
    bool laidOut = false;  // the window has not been drawn whole since the last layout
};

std::unique_ptr<X11Present> X11Present::Open(SDL_Window* window) {
    const std::optional<X11Window> x11 = X11WindowOf(window);
    if (!x11) return nullptr;
    auto s = std::make_unique<Server>();
    s->display = x11->display;
    s->window = x11->id;
    Display* d = s->display;
    int event = 0, error = 0;
    if (!XShmQueryExtension(d) || !XRenderQueryExtension(d, &event, &error)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, s->window, &attributes)) return nullptr;
    s->visual = attributes.visual;
    XRenderPictFormat* format = XRenderFindVisualFormat(d, s->visual);
    // Pixels of red, green and blue fields (TrueColor, or SDL's DirectColor with a linear ramp).
    if (!format || format->type != PictTypeDirect) return nullptr;
    s->image = XShmCreateImage(d, s->visual, unsigned(attributes.depth), ZPixmap, nullptr, &s->shm,
                               pc::kVisibleWidth, pc::kVisibleHeight);
    if (!s->image) return nullptr;
    std::unique_ptr<X11Present> present(new X11Present(std::move(s)));
    Server& p = *present->s_;
    if (p.image->bits_per_pixel != 32) return nullptr;
    p.shm.shmid = shmget(IPC_PRIVATE, size_t(p.image->bytes_per_line) * size_t(p.image->height),
                         IPC_CREAT | 0600);
    if (p.shm.shmid < 0) return nullptr;
    p.shm.shmaddr = p.image->data = static_cast<char*>(shmat(p.shm.shmid, nullptr, 0));
    shmctl(p.shm.shmid, IPC_RMID, nullptr);  // gone once both sides let go of it
    if (p.shm.shmaddr == reinterpret_cast<char*>(-1)) {
        p.shm.shmaddr = p.image->data = nullptr;
        return nullptr;
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    p.shared =
        XShmQueryVersion(d, &major, &minor, &pixmaps) && pixmaps && XShmPixmapFormat(d) == ZPixmap;
    p.shm.readOnly = !p.shared;  // the server makes pixmaps only of segments it may write
    // A server on another machine cannot attach the segment: it answers with an error.
    attachFailed = false;
    auto* old = XSetErrorHandler(OnAttachError);
    const bool attached = XShmAttach(d, &p.shm);
    XSync(d, False);
    XSetErrorHandler(old);
    if (!attached || attachFailed) {
        p.shm.shmid = -1;  // the server holds nothing to detach
        return nullptr;
    }
    p.completion = XShmGetEventBase(d) + ShmCompletion;
    const unsigned depth = unsigned(attributes.depth);
    if (p.shared) {
        p.pixmap = XShmCreatePixmap(d, p.window, p.image->data, &p.shm, pc::kVisibleWidth,
                                    pc::kVisibleHeight, depth);
        p.marker = XCreatePixmap(d, p.window, 1, 1, depth);
    } else {
        p.pixmap = XCreatePixmap(d, p.window, pc::kVisibleWidth, pc::kVisibleHeight, depth);
    }
    p.gc = XCreateGC(d, p.pixmap, 0, nullptr);
    p.source = XRenderCreatePicture(d, p.pixmap, format, 0, nullptr);
    p.target = XRenderCreatePicture(d, p.window, format, 0, nullptr);
    XRenderSetPictureFilter(d, p.source, FilterNearest, nullptr, 0);
    return present;
}

X11Present::X11Present(std::unique_ptr<Server> server) : s_(std::move(server)) {}

X11Present::~X11Present() {
    Server& p = *s_;
    Display* d = p.display;
    if (p.surface) SDL_FreeSurface(p.surface);
    if (!abandoned_ && p.shm.shmid >= 0 && p.shm.shmaddr) {
        if (p.target) XRenderFreePicture(d, p.target);
        if (p.source) XRenderFreePicture(d, p.source);
        if (p.gc) XFreeGC(d, p.gc);
        if (p.pixmap) XFreePixmap(d, p.pixmap);
        if (p.marker) XFreePixmap(d, p.marker);
        XShmDetach(d, &p.shm);
        XSync(d, False);  // the server lets go of the segment before it is detached here
    }
    if (p.shm.shmaddr) shmdt(p.shm.shmaddr);
    p.image->data = nullptr;
    XDestroyImage(p.image);
}

bool X11Present::Layout(int windowWidth, int windowHeight, int width, int height) {
    Server& p = *s_;
    if (windowWidth == p.windowWidth && windowHeight == p.windowHeight && width == p.width &&
        height == p.height)
        return true;
    const SDL_Rect r = Letterbox(windowWidth, windowHeight, width, height);
    Axis columns, rows;
    columns.Fit(width, r.w);
    rows.Fit(height, r.h);
    std::vector<Span> columnSpans = Spans(columns, width, r.x), rowSpans = Spans(rows, height, r.y);
    if (columnSpans.empty() || rowSpans.empty()) return false;
    if (width != p.width || height != p.height) {
        if (p.surface) SDL_FreeSurface(p.surface);
        p.surface = SDL_CreateRGBSurfaceFrom(
            p.image->data, width, height, 32, p.image->bytes_per_line, uint32_t(p.visual->red_mask),
            uint32_t(p.visual->green_mask), uint32_t(p.visual->blue_mask), 0);
    }
    p.windowWidth = windowWidth;
    p.windowHeight = windowHeight;
    p.width = width;
    p.height = height;
    p.picture = r;
    p.columns = std::move(columns);
    p.rows = std::move(rows);
    p.columnSpans = std::move(columnSpans);
    p.rowSpans = std::move(rowSpans);
    p.column = p.row = nullptr;
    p.laidOut = true;
    return true;
}

void X11Present::Forget() {
    s_->windowWidth = 0;
}

void X11Present::Settle() {
    Server& p = *s_;
    if (!p.reading) return;
    XEvent e;
    while (XCheckTypedEvent(p.display, p.completion, &e)) {
    }
    if (long(LastKnownRequestProcessed(p.display) - p.put) >= 0) p.reading = false;
}

SDL_Surface* X11Present::Image(bool& waited) {
    Server& p = *s_;
    Settle();
    if (p.reading) {
        XSync(p.display, False);
        p.reading = false;
        waited = true;
    }
    return p.surface;
}

void X11Present::Show(const std::optional<SDL_Rect>& changed, bool whole) {
    Server& p = *s_;
    Display* d = p.display;
    if (changed && !p.shared) {
        p.put = NextRequest(d);
        XShmPutImage(d, p.pixmap, p.gc, p.image, changed->x, changed->y, changed->x, changed->y,
                     unsigned(changed->w), unsigned(changed->h), True);
        p.reading = true;
    }
    SDL_Rect box;
    if (whole || p.laidOut) {
        const SDL_Rect& r = p.picture;
        const XRenderColor black = {0, 0, 0, 0xffff};
        const XRectangle borders[] = {
            {0, 0, uint16_t(p.windowWidth), uint16_t(r.y)},
            {0, int16_t(r.y + r.h), uint16_t(p.windowWidth), uint16_t(p.windowHeight - r.y - r.h)},
            {0, int16_t(r.y), uint16_t(r.x), uint16_t(r.h)},
            {int16_t(r.x + r.w), int16_t(r.y), uint16_t(p.windowWidth - r.x - r.w), uint16_t(r.h)}};
        XRenderFillRectangles(d, PictOpSrc, p.target, &black, borders, 4);
        box = r;
        p.laidOut = false;
    } else if (changed) {
        const int x0 = p.columns.first[size_t(changed->x)];
        const int y0 = p.rows.first[size_t(changed->y)];
        box = {p.picture.x + x0, p.picture.y + y0,
               p.columns.first[size_t(changed->x + changed->w)] - x0,
               p.rows.first[size_t(changed->y + changed->h)] - y0};
    } else {
        return;
    }
    for (const Span& row : p.rowSpans) {
        const int y0 = std::max(box.y, row.begin), y1 = std::min(box.y + box.h, row.end);
        if (y0 >= y1) continue;
        for (const Span& column : p.columnSpans) {
            const int x0 = std::max(box.x, column.begin), x1 = std::min(box.x + box.w, column.end);
            if (x0 >= x1) continue;
            if (&column != p.column || &row != p.row) {
                XTransform t = {{{column.scale, 0, column.offset},
                                 {0, row.scale, row.offset},
                                 {0, 0, XDoubleToFixed(1)}}};
                XRenderSetPictureTransform(d, p.source, &t);
                p.column = &column;
                p.row = &row;
            }
            XRenderComposite(d, PictOpSrc, p.source, None, p.target, x0, y0, 0, 0, x0, y0,
                             unsigned(x1 - x0), unsigned(y1 - y0));
        }
    }
    if (p.shared) {
        p.put = NextRequest(d);
        XShmPutImage(d, p.marker, p.gc, p.image, 0, 0, 0, 0, 1, 1, True);
        p.reading = true;
    }
    XFlush(d);
}

}  // namespace window
