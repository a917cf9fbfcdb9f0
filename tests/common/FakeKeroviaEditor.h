/*
 * Runs a one-thread server that stands at the other end of the link. A request frame is a kind
 * byte, a four-byte little-endian length and the payload; a reply is the length and payload alone.
 * The server thread records a transaction, then calls the script for its reply, while the test
 * thread reads the record through a mutex and steers the server through atomics. Blocking waits go
 * through Wait, which is how the destructor can end the thread.
 */
#pragma once
// A small stand-in for the outline editor of our own: it listens on a local
// socket in a fresh temporary folder, speaks the link's frames, records the
// request bytes of every transaction and answers them through a script. The
// link is pointed at it for the test's lifetime.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "outline/bridge/KVClient.h"

// The script runs on the server thread, so data it shares with the test needs its own
// synchronisation and must outlive this object.
class FakeKeroviaEditor
{
public:
    using Script = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& request)>;

    explicit FakeKeroviaEditor(Script script) : mScript(std::move(script))
    {
        // mkdtemp writes the final name into this array, so it must be writable.
        char pattern[] = "/tmp/pm-kerovia-XXXXXX";
        mFolder = mkdtemp(pattern);
        mPath = mFolder / "link";
        mListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure starts zeroed and the last byte is never written, so the path stays
        // terminated.
        std::strncpy(address.sun_path, mPath.c_str(), sizeof(address.sun_path) - 1);
        bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(mListen, 4);
        // The socket already listens here, so a client that connects before the thread runs waits
        // in the backlog.
        KVSetServerPath(mPath);
        mThread = std::thread([this] { Serve(); });
    }
    ~FakeKeroviaEditor()
    {
        // Stop comes before join, or Serve would never return; the socket is closed only after the
        // join, when nothing polls it any more. The thread notices the flag within about 20 ms
        // when idle.
        mStop = true;
        mThread.join();
        close(mListen);
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
        KVSetServerPath({});
    }

    // The answer to the version handshake (1 accepts it).
    std::atomic<int32_t> handshakeAnswer{1};
    // When set, transactions are recorded but never answered.
    std::atomic<bool> silent{false};

    // Returns a copy, so the caller can walk it while the server goes on recording.
    std::vector<std::vector<uint8_t>> Requests()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }
    int Connections() const { return mConnections; }

    // Reply bytes: the status 9999 and the results as written by the caller.
    static std::vector<uint8_t> Ok(const std::function<void(KVRequest&)>& results = nullptr)
    {
        KVRequest r;
        r.Int32(kKVReplyOK);
        if (results)
            results(r);
        return r.Data();
    }
    // Reads the command code from the first four bytes, lowest first: 15 0 0 0 gives 15. A shorter
    // request gives -1.
    static int32_t CodeOf(const std::vector<uint8_t>& request)
    {
        return request.size() < 4 ? -1
                                   : static_cast<int32_t>(request[0] | (request[1] << 8) | (request[2] << 16) |
                                                          (static_cast<uint32_t>(request[3]) << 24));
    }

private:
    // Polls in 20 ms slices to look at mStop in between; false means the object is being
    // destroyed. A hang-up also counts as ready, and the following recv then reports it.
    bool Wait(int fd)
    {
        while (!mStop)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }
    // Loops because a stream socket may deliver a frame in pieces. False means stop, error or a
    // closed peer, and Serve then drops the connection.
    bool ReadAll(int fd, uint8_t* out, size_t n)
    {
        size_t got = 0;
        while (got < n)
        {
            if (!Wait(fd))
                return false;
            const ssize_t r = recv(fd, out + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    // A payload of 300 bytes is preceded by 2C 01 00 00. MSG_NOSIGNAL keeps a client that has
    // already gone from ending the test process with SIGPIPE.
    void Answer(int fd, const std::vector<uint8_t>& payload)
    {
        std::vector<uint8_t> frame;
        const uint32_t n = static_cast<uint32_t>(payload.size());
        for (int i = 0; i < 4; ++i)
            frame.push_back(static_cast<uint8_t>(n >> (8 * i)));
        frame.insert(frame.end(), payload.begin(), payload.end());
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    }
    // Serves one connection at a time; a second client waits until the first closes. 'H' is the
    // handshake, 'T' a transaction and 'C' ends the connection without a reply; other kinds get an
    // empty payload.
    void Serve()
    {
        while (Wait(mListen))
        {
            const int fd = accept(mListen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++mConnections;
            for (;;)
            {
                uint8_t head[5];
                if (!ReadAll(fd, head, 5))
                    break;
                const uint32_t n = head[1] | (head[2] << 8) | (head[3] << 16) | (static_cast<uint32_t>(head[4]) << 24);
                std::vector<uint8_t> payload(n);
                if (n && !ReadAll(fd, payload.data(), n))
                    break;
                if (head[0] == 'C')
                    break;
                if (head[0] == 'H')
                {
                    KVRequest r;
                    r.Int32(handshakeAnswer);
                    Answer(fd, r.Data());
                }
                else if (head[0] == 'T')
                {
                    {
                        // Recorded before the answer, so a client that has its reply finds its
                        // request in the list. The lock is released before the script runs, which
                        // may therefore call Requests() itself.
                        std::lock_guard<std::mutex> lock(mMutex);
                        mRequests.push_back(payload);
                    }
                    if (!silent)
                        Answer(fd, mScript(payload));
                }
                else
                    Answer(fd, {});
            }
            close(fd);
        }
    }

    Script mScript;
    std::filesystem::path mFolder;
    std::filesystem::path mPath;
    int mListen = -1;
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::vector<uint8_t>> mRequests;
};
