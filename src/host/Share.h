#pragma once
// Handing a picture to the platform's share mechanism, and reading the screen into an
// image. The desktop implements both (platform/); headless runs have no screen to read and
// record share requests only.
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ShareRequest {
    std::string imagePath;  // full path of the picture
    std::string mimeType;
    std::string text;       // the message, with its link
    std::string subject;
};

class ShareService {
public:
    virtual ~ShareService() = default;
    // Opens the platform's share for `request`. False, with the reason in `error`, when
    // the hand-over failed.
    virtual bool Share(const ShareRequest& request, std::string* error) = 0;
};

// An RGB picture, 8 bits a channel, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // The last frame drawn. False, with the reason in `error`, when there is none.
    virtual bool Capture(RgbImage& out, std::string* error) = 0;
};

// PNG file bytes of `image` (empty when the image is empty or inconsistent).
std::vector<uint8_t> EncodePng(const RgbImage& image);

// Keeps the requests; refuses them when `fail` is set. The runtime's share until the
// platform installs another, and what tests read.
class RecordingShare : public ShareService {
public:
    bool Share(const ShareRequest& request, std::string* error) override {
        if (fail) {
            if (error) *error = "the share could not be opened";
            return false;
        }
        requests.push_back(request);
        return true;
    }
    std::vector<ShareRequest> requests;
    bool fail = false;
};

// No screen: what a headless run has.
class NoScreen : public ScreenCapture {
public:
    bool Capture(RgbImage&, std::string* error) override {
        if (error) *error = "no renderer: a headless run has no screen to read";
        return false;
    }
};

}  // namespace host
