#pragma once
// The client of the link to the outline editor. The editor is a separate
// program; the link reaches it over a local (Unix domain) socket and carries
// one request/reply transaction at a time as byte arrays. Socket frames:
//   client -> editor: byte op ('H' handshake, 'P' ping, 'N' notify,
//                     'T' transaction, 'C' close), uint32 length, payload;
//   editor -> client: uint32 length, payload (none for 'C').
// The payload of a transaction is the request (little-endian int32 command
// code, its arguments, int32 0); the reply is int32 status (9999 for
// success) and the command's results.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Result codes of the link (0 success).
constexpr int kKVNoServer = 128;
constexpr int kKVNoLaunchMemory = 129;
constexpr int kKVWrongVersion = 130;
constexpr int kKVCanceled = 131;
constexpr int kKVNoMemory = 132;
constexpr int kKVNotResponding = 133;
constexpr int kKVNoInterface = 134;
constexpr int kKVNoServer2 = 135;
constexpr int kKVBusy = 136;
constexpr int kKVCannotReplace = 137;

constexpr int32_t kKVProtocolVersion = 5;
constexpr int32_t kKVReplyOK = 9999;
// The longest reply accepted from the editor.
constexpr uint32_t kKVMaxReplyBytes = 64u << 20;

// The message shown for a link code (any other code gets the text of 133).
const char* KVLinkErrorText(int code);

// Where the editor listens: the path set for the process, else
// $PIXMARQUE_KEROVIA_SOCKET, else $XDG_RUNTIME_DIR/kerovia-link, else
// <temporary folder>/kerovia-link-<uid>.
std::filesystem::path KVLinkServerPath();
void KVSetServerPath(const std::filesystem::path& path);
// How long one answer may take before the peer counts as silent (ms).
void KVSetLinkTimeout(int milliseconds);
int KVGetLinkTimeout();

// An in-process editor in place of the socket (fuzzing and tests): answers
// each transaction's request with its reply; false for a broken exchange.
// An empty function restores the socket.
using KVLoopback = std::function<bool(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply)>;
void KVSetLoopback(KVLoopback loopback);

// Builds a request: little-endian fields.
class KVRequest
{
public:
    void Int32(int32_t v);
    void Int16(int16_t v);
    void Byte(uint8_t v);
    void Bytes(const void* data, size_t n);
    // int32 length and the bytes, no terminator.
    void String(const std::string& text);
    const std::vector<uint8_t>& Data() const { return mBytes; }
    std::vector<uint8_t>& Data() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// Reads a reply; every read is checked against the bytes that remain and
// throws KVReplyError when the reply ends early.
struct KVReplyError
{
};

class KVReply
{
public:
    KVReply() = default;
    explicit KVReply(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    void Assign(std::vector<uint8_t> bytes)
    {
        mBytes = std::move(bytes);
        mPos = 0;
    }
    int32_t Int32();
    int16_t Int16();
    uint16_t UInt16();
    uint8_t Byte();
    void Bytes(void* out, size_t n);
    // A string of at most `limit` bytes (a longer one is a protocol error).
    std::string String(size_t limit);
    size_t Remaining() const { return mBytes.size() - mPos; }
    const std::vector<uint8_t>& Data() const { return mBytes; }

private:
    void Need(size_t n) const;
    std::vector<uint8_t> mBytes;
    size_t mPos = 0;
};

class KVClient
{
public:
    KVClient() = default;
    KVClient(const KVClient&) = delete;
    KVClient& operator=(const KVClient&) = delete;
    virtual ~KVClient();

    // Connects to the editor and checks the protocol version: 0, 128 when
    // no editor listens, 130 when it refuses the version, 133 when it does
    // not answer in time.
    int Create(int version);
    int Handshake(int version);
    int Ping();
    int Notify(uint16_t code, int32_t first, int32_t second);
    // Appends the closing int32 0 to the request and sends it; the reply
    // replaces `reply` when it holds any bytes. 0 also when no editor is
    // connected (nothing sent); 133 when the exchange failed.
    int Transact(KVRequest& request, KVReply& reply);
    bool IsConnected() const { return mSocket >= 0 || mLoopback; }
    int IsServerAvailable() const { return 1; }
    int32_t GetReservedWord() const { return mReserved; }
    // The text of the last transport failure (empty when none).
    const std::string& GetLastError() const { return mError; }

    // Operations offered for the editor's other clients and not used here:
    // none of them reaches the editor.
    void Idle() {}
    void Reset() {}
    int Flush() { return 0; }
    int PendingCount() const { return 0; }
    // -50: the client does not support the request.
    int16_t Unsupported() const { return -50; }

private:
    bool SendFrame(uint8_t op, const void* data, size_t n);
    bool ReceiveFrame(std::vector<uint8_t>& out);
    void Disconnect();

    int mSocket = -1;
    bool mLoopback = false;
    int32_t mReserved = 0;
    std::string mError;
};

// The process-wide word that a KVAEClient copies when it is made (0 unless set).
int32_t& KVAEClientWord();

// A second client of the editor that keeps a copy of the process-wide word
// and three words that stay 0; it does nothing beyond being made and ended.
class KVAEClient
{
public:
    KVAEClient() : mWord(KVAEClientWord()) {}
    KVAEClient(const KVAEClient&) = delete;
    KVAEClient& operator=(const KVAEClient&) = delete;
    virtual ~KVAEClient() = default;

    int32_t Word() const { return mWord; }
    // Word i of the three (0 to 2); always 0.
    int32_t Reserved(int i) const { return i >= 0 && i < 3 ? mReserved[i] : 0; }

private:
    int32_t mWord;
    int32_t mReserved[3] = {0, 0, 0};
};

struct KVLinkHandle
{
    KVClient* client = nullptr;
    int32_t mode = 0;
};

// The handle API; every call answers a link code (0 success).
int KVLinkOpen(int mode, const void* settings, int reserved, KVLinkHandle** out);
int KVLinkOpenEx(int first, int second, KVLinkHandle** out);
int KVLinkClose(KVLinkHandle* handle);
int KVLinkPing(KVLinkHandle* handle);
int KVLinkIsAvailable();
