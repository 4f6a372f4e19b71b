#pragma once
// Test doubles shared by the media object tests: a recording MCI sender with
// scripted replies, and a document host that records posts to the book.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/ObjectInfo.h"
#include "core/SysTimeManager.h"
#include "media/mci/TMCI.h"
#include "objects/DocumentHost.h"

struct TMciRecorder {
    std::vector<std::string> sent;
    std::map<std::string, std::string> replies;
    std::map<std::string, uint32_t> failures;
    TMciRecorder() {
        ResetMciAliasCounters();
        SetMciSender([this](const std::string& c, char* r, uint32_t s, QObject*) -> uint32_t {
            sent.push_back(c);
            if (auto f = failures.find(c); f != failures.end()) return f->second;
            if (r && s) std::snprintf(r, s, "%s", replies.count(c) ? replies[c].c_str() : "");
            return 0;
        });
    }
    ~TMciRecorder() { SetMciSender(nullptr); }
    // The commands sent since the last call.
    std::vector<std::string> Take() { return std::exchange(sent, {}); }
};

class TRecordingHost : public TDocumentHost {
public:
    TRecordingHost() { SetDocumentHost(this); }
    ~TRecordingHost() override { SetDocumentHost(nullptr); }
    bool BookOpen() override { return bookOpen; }
    void ResolveMediaPath(std::string&) override {}
    void PostToBook(TSysTimeManagerMsg& msg) override { posts.push_back(msg); }

    bool bookOpen = true;
    std::vector<TSysTimeManagerMsg> posts;
};

inline TObjectInfo MediaInfo(int16_t kind, int32_t id, plat::TRect rect, int32_t style = kStyleDefault) {
    TObjectInfo info;
    info.Header.Kind = kind;
    info.Header.Id = id;
    info.Geometry.Rect = rect;
    info.Style.Flags = style;
    return info;
}
