// Linux side of the information sound: libcanberra, the desktop's event sounds.
#include "InfoSound.h"

#include <alsa/asoundlib.h>
#include <canberra.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// Without a sound card ALSA reports each failed open on standard error, a
// dozen lines a beep; the failure itself reaches us as canberra's result.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class TCanberraSound final : public IInfoSound {
public:
    explicit TCanberraSound(std::function<void()> fallback) : FFallback(std::move(fallback))
    {
        snd_lib_error_set_handler(QuietAlsa);
        if (ca_context_create(&FContext) != CA_SUCCESS) {
            FContext = nullptr;
            return;
        }
        ca_context_change_props(FContext, CA_PROP_APPLICATION_NAME, "QUORVANE Scales",
                                CA_PROP_APPLICATION_ID, "com.quorvane.scales", nullptr);
    }

    ~TCanberraSound() override
    {
        if (FContext)
            ca_context_destroy(FContext);
    }

    void Play() override
    {
        int result = CA_ERROR_NOTAVAILABLE;
        {
            std::lock_guard lock(FLock);
            if (FContext)
                result = ca_context_play(FContext, 0, CA_PROP_EVENT_ID, "dialog-information",
                                         CA_PROP_EVENT_DESCRIPTION, "Reading stable", nullptr);
        }
        // Sounds the operator switched off stay off.
        if (result != CA_SUCCESS && result != CA_ERROR_DISABLED)
            Fallback();
    }

private:
    void Fallback()
    {
        if (FFallback) {
            FFallback();
        } else if (isatty(STDERR_FILENO)) {
            std::fputs("\a", stderr);
            std::fflush(stderr);
        }
    }

    std::function<void()> FFallback;
    std::mutex FLock;
    ca_context* FContext = nullptr;
};

}  // namespace

std::unique_ptr<IInfoSound> CreateInfoSound(std::function<void()> fallback)
{
    return std::make_unique<TCanberraSound>(std::move(fallback));
}
