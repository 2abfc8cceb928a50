/*
 * Copies the text to the clipboard when SDL video is up, then starts the picture's opener; a
 * refused copy stops the share.
 */
#include "platform/DesktopShare.h"

#include <SDL.h>

namespace platform {

bool DesktopShare::Share(const host::ShareRequest& request, std::string* error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(request.text.c_str()) != 0) {
        if (error) *error = std::string("the clipboard refused the text: ") + SDL_GetError();
        return false;
    }
    return children_.Start(opener_, {request.imagePath}, error);
}

}  // namespace platform
