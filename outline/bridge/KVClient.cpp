/*
 * Carries request and reply byte arrays between this process and the outline editor, over a Unix
 * domain socket or through an in-process function. A KVLinkHandle owns a KVClient, whose Create
 * picks the transport and, for a socket, runs the handshake before transactions can flow.
 * KVRequest collects the bytes, Transact frames and exchanges them, and KVReply takes them apart
 * with bounds checks. The server path, loopback and timeout are process-wide and unguarded by
 * locks, so set them before opening a link.
 */
#include "outline/bridge/KVClient.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
std::filesystem::path gServerPath;
KVLoopback gLoopback;
int gTimeoutMs = 30000;

struct SLinkMessage
{
    int code;
    const char* text;
};

const char* const kTextNotResponding =
    "Outline font editor is not responding in time. Please, witch to outline editor and close unnecessary "
    "modal dialogs.";
const char* const kTextNoEditor =
    "Unable to find the outline font editor that is capable to accept data from Pixmarque.";

// Several codes share a text: 128 and 135 report a missing editor, while 133, 134 and 137 report
// one that does not respond.
const SLinkMessage kLinkMessages[] = {
    {kKVNoServer, kTextNoEditor},
    {kKVNoLaunchMemory, "Not enough free memory to launch outline font editor."},
    {kKVWrongVersion, "Cannot communicate with this version of the outline font editor. Update of Kerovia, "
                      "Quenlark or other Kerovia-family program is necessary."},
    {kKVCanceled, "Data transfer canceled"},
    {kKVNoMemory, "Not enough memory."},
    {kKVNotResponding, kTextNotResponding},
    {kKVNoInterface, kTextNotResponding},
    {kKVNoServer2, kTextNoEditor},
    {kKVBusy, "Outline font editor is currently busy and cannot be accessed. Please try later."},
    {kKVCannotReplace, kTextNotResponding},
};

// Writes the low bytes of v, least significant first, whatever the host byte order. For example
// 9999 (0x270F) in 4 bytes becomes 0F 27 00 00.
void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Waits until the socket is ready; false on a timeout or an error.
bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;)
    {
        const int r = poll(&p, 1, timeoutMs);
        // POLLHUP counts as ready, so that recv can still fetch data left by a closed peer and
        // then see the end of the stream. An invalid descriptor does not.
        if (r > 0)
            return (p.revents & (events | POLLHUP)) != 0 && !(p.revents & POLLNVAL);
        // A signal only interrupts the wait, so poll runs again with the full timeout; a timeout
        // or another error ends it.
        if (r == 0 || errno != EINTR)
            return false;
    }
}
} // namespace

const char* KVLinkErrorText(int code)
{
    for (const SLinkMessage& m : kLinkMessages)
        if (m.code == code)
            return m.text;
    return kTextNotResponding;
}

std::filesystem::path KVLinkServerPath()
{
    // The first source that is set wins, and an environment variable that is set but empty counts
    // as unset.
    if (!gServerPath.empty())
        return gServerPath;
    if (const char* env = std::getenv("PIXMARQUE_KEROVIA_SOCKET"); env && *env)
        return env;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "kerovia-link";
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec)
        tmp = "/tmp";
    // The user id keeps the sockets of different users apart in a shared temporary folder, for
    // example kerovia-link-1000 for uid 1000.
    return tmp / ("kerovia-link-" + std::to_string(getuid()));
}

int32_t& KVAEClientWord()
{
    static int32_t word = 0;
    return word;
}

void KVSetLoopback(KVLoopback loopback) { gLoopback = std::move(loopback); }

void KVSetServerPath(const std::filesystem::path& path) { gServerPath = path; }
// Values below 1 become 1, because poll takes a negative timeout as waiting forever and 0 as not
// waiting.
void KVSetLinkTimeout(int milliseconds) { gTimeoutMs = milliseconds > 0 ? milliseconds : 1; }
int KVGetLinkTimeout() { return gTimeoutMs; }

// ------------------------------------------------------------------ request

void KVRequest::Int32(int32_t v) { PutLE(mBytes, static_cast<uint32_t>(v), 4); }
void KVRequest::Int16(int16_t v) { PutLE(mBytes, static_cast<uint16_t>(v), 2); }
void KVRequest::Byte(uint8_t v) { mBytes.push_back(v); }
void KVRequest::Bytes(const void* data, size_t n)
{
    if (n)
        mBytes.insert(mBytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
}
void KVRequest::String(const std::string& text)
{
    Int32(static_cast<int32_t>(text.size()));
    Bytes(text.data(), text.size());
}

// -------------------------------------------------------------------- reply

void KVReply::Need(size_t n) const
{
    // Compared with the remaining count rather than by adding to mPos, so a huge n cannot wrap
    // around and pass.
    if (n > Remaining())
        throw KVReplyError{};
}

int32_t KVReply::Int32()
{
    Need(4);
    uint32_t v = 0;
    // The bytes are joined in an unsigned value, since shifting into the sign bit of an int is
    // best avoided; the sign comes back in the final cast.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(mBytes[mPos + i]) << (8 * i);
    mPos += 4;
    return static_cast<int32_t>(v);
}

uint16_t KVReply::UInt16()
{
    Need(2);
    const uint16_t v = static_cast<uint16_t>(mBytes[mPos] | (mBytes[mPos + 1] << 8));
    mPos += 2;
    return v;
}

int16_t KVReply::Int16() { return static_cast<int16_t>(UInt16()); }

uint8_t KVReply::Byte()
{
    Need(1);
    return mBytes[mPos++];
}

void KVReply::Bytes(void* out, size_t n)
{
    Need(n);
    if (n)
        std::memcpy(out, mBytes.data() + mPos, n);
    mPos += n;
}

std::string KVReply::String(size_t limit)
{
    const int32_t n = Int32();
    // The sign is tested before the cast, as a negative length would turn into a huge size_t. The
    // limit applies before the check against the remaining bytes, and either failure throws
    // KVReplyError.
    if (n < 0 || static_cast<size_t>(n) > limit)
        throw KVReplyError{};
    Need(static_cast<size_t>(n));
    std::string text(reinterpret_cast<const char*>(mBytes.data() + mPos), static_cast<size_t>(n));
    mPos += static_cast<size_t>(n);
    return text;
}

// ------------------------------------------------------------------- client

KVClient::~KVClient()
{
    // The 'C' frame has no answer and its result is ignored, but sending it can wait up to the
    // link timeout. A loopback client has no socket and sends nothing.
    if (mSocket >= 0)
        SendFrame('C', nullptr, 0);
    Disconnect();
}

void KVClient::Disconnect()
{
    mLoopback = false;
    if (mSocket >= 0)
        close(mSocket);
    mSocket = -1;
}

bool KVClient::SendFrame(uint8_t op, const void* data, size_t n)
{
    // Header and payload go into one buffer, so the loop below can resume at any byte after a
    // partial send. A ping is the 5 bytes 'P' 0 0 0 0.
    std::vector<uint8_t> frame;
    frame.reserve(5 + n);
    frame.push_back(op);
    PutLE(frame, static_cast<uint32_t>(n), 4);
    if (n)
        frame.insert(frame.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    size_t sent = 0;
    while (sent < frame.size())
    {
        if (!WaitFor(mSocket, POLLOUT, gTimeoutMs))
        {
            mError = "the outline editor does not take the request";
            return false;
        }
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t w = send(mSocket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
        {
            mError = "the link to the outline editor broke";
            return false;
        }
        sent += static_cast<size_t>(w);
    }
    return true;
}

bool KVClient::ReceiveFrame(std::vector<uint8_t>& out)
{
    // Loops because recv on a stream socket may return fewer bytes than asked for. The timeout
    // starts anew for each wait, and a request for 0 bytes succeeds at once.
    auto readAll = [this](uint8_t* p, size_t n) {
        size_t got = 0;
        while (got < n)
        {
            if (!WaitFor(mSocket, POLLIN, gTimeoutMs))
            {
                mError = "the outline editor did not answer in time";
                return false;
            }
            const ssize_t r = recv(mSocket, p + got, n - got, 0);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
            {
                mError = "the outline editor closed the link";
                return false;
            }
            got += static_cast<size_t>(r);
        }
        return true;
    };
    uint8_t head[4];
    if (!readAll(head, 4))
        return false;
    const uint32_t n = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
    // Checked before the buffer is sized, so a bad length cannot trigger an allocation of up to 4
    // GB.
    if (n > kKVMaxReplyBytes)
    {
        mError = "the outline editor's answer is too long";
        return false;
    }
    out.assign(n, 0);
    return readAll(out.data(), n);
}

int KVClient::Create(int version)
{
    Disconnect();
    mError.clear();
    // A loopback set at this moment takes the place of the socket and skips the handshake, so the
    // version is not checked.
    if (gLoopback)
    {
        mLoopback = true;
        return 0;
    }
    const std::string path = KVLinkServerPath().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path exactly as long as the array is
    // refused too.
    if (path.size() >= sizeof(address.sun_path))
        return kKVNoServer;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    mSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mSocket < 0)
        return kKVNoServer;
    if (connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        mError = "no outline editor listens at " + path;
        Disconnect();
        return kKVNoServer;
    }
    return Handshake(version);
}

int KVClient::Handshake(int version)
{
    if (mSocket < 0)
        return kKVBusy;
    KVRequest r;
    r.Int32(version);
    std::vector<uint8_t> answer;
    if (!SendFrame('H', r.Data().data(), r.Data().size()) || !ReceiveFrame(answer))
    {
        Disconnect();
        return kKVNotResponding;
    }
    // An answer shorter than 4 bytes leaves the word equal to the version sent. The editor accepts
    // by answering 1, so with version 5 a short answer yields kKVWrongVersion.
    int32_t word = version;
    if (answer.size() >= 4)
        word = static_cast<int32_t>(answer[0] | (answer[1] << 8) | (answer[2] << 16) |
                                    (static_cast<uint32_t>(answer[3]) << 24));
    return word == 1 ? 0 : kKVWrongVersion;
}

int KVClient::Ping()
{
    if (mLoopback)
        return 0;
    if (mSocket < 0)
        return kKVNoInterface;
    // The editor's answer to a ping is not looked at.
    std::vector<uint8_t> answer;
    if (SendFrame('P', nullptr, 0))
        ReceiveFrame(answer);
    return 0;
}

int KVClient::Notify(uint16_t code, int32_t first, int32_t second)
{
    // Tests the socket alone, so a loopback client gets kKVNoInterface here, whereas Ping answers
    // 0 for it.
    if (mSocket < 0)
        return kKVNoInterface;
    KVRequest r;
    r.Int16(static_cast<int16_t>(code));
    r.Int32(first);
    r.Int32(second);
    std::vector<uint8_t> answer;
    if (SendFrame('N', r.Data().data(), r.Data().size()))
        ReceiveFrame(answer);
    return 0;
}

int KVClient::Transact(KVRequest& request, KVReply& reply)
{
    if (mLoopback)
    {
        // The closing zero goes into the caller's own request, so build a fresh KVRequest for each
        // transaction; a reused one would carry an extra zero.
        request.Int32(0);
        std::vector<uint8_t> answer;
        // The function is looked up again per transaction, so clearing the loopback after Create
        // makes this client answer kKVNotResponding.
        if (!gLoopback || !gLoopback(request.Data(), answer))
            return kKVNotResponding;
        if (answer.size() > kKVMaxReplyBytes)
            return kKVNotResponding;
        if (!answer.empty())
            reply.Assign(std::move(answer));
        return 0;
    }
    if (mSocket < 0)
        return 0;
    request.Int32(0);
    std::vector<uint8_t> answer;
    if (!SendFrame('T', request.Data().data(), request.Data().size()) || !ReceiveFrame(answer))
    {
        // A peer that broke off or stayed silent is not asked again.
        Disconnect();
        return kKVNotResponding;
    }
    if (!answer.empty())
        reply.Assign(std::move(answer));
    return 0;
}

// --------------------------------------------------------------- handle API

namespace
{
int OpenWithMode(int32_t mode, KVLinkHandle** out)
{
    if (!out)
        return kKVNotResponding;
    // Allocated with malloc to match the free in KVLinkClose. The member initializers do not run,
    // hence the explicit assignments.
    auto* handle = static_cast<KVLinkHandle*>(std::malloc(sizeof(KVLinkHandle)));
    if (!handle)
        return kKVNoMemory;
    handle->client = nullptr;
    handle->mode = mode;
    *out = handle;
    // The handle has already been handed out, so when connecting fails the caller still holds it
    // and must pass it to KVLinkClose.
    handle->client = new (std::nothrow) KVClient();
    if (!handle->client)
        return kKVNoMemory;
    return handle->client->Create(kKVProtocolVersion);
}
} // namespace

int KVLinkOpen(int mode, const void*, int, KVLinkHandle** out) { return OpenWithMode(mode, out); }

int KVLinkOpenEx(int, int, KVLinkHandle** out) { return OpenWithMode(0, out); }

int KVLinkClose(KVLinkHandle* handle)
{
    if (!handle)
        return kKVNotResponding;
    // The client goes first, as its destructor says goodbye to the editor; a null client from a
    // failed open is harmless to delete.
    delete handle->client;
    std::free(handle);
    return 0;
}

int KVLinkPing(KVLinkHandle* handle)
{
    if (!handle || !handle->client)
        return kKVNotResponding;
    return handle->client->Ping();
}

int KVLinkIsAvailable()
{
    KVClient client;
    return client.IsServerAvailable();
}
