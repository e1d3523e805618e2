#include "editor/shell/BackgroundImages.h"
#include "base/ui/ResourceRegistry.h"

namespace BackgroundImages
{
namespace
{
/** One decoding thread for the process, ended with the framework. */
class Decoder : public juce::DeletedAtShutdown
{
public:
    ~Decoder() override
    {
        pool.removeAllJobs (true, 5000);
        clearSingletonInstance();
    }

    juce::ThreadPool pool { 1 };
    std::atomic<int> pending { 0 };

    JUCE_DECLARE_SINGLETON (Decoder, false)
};

JUCE_IMPLEMENT_SINGLETON (Decoder)

const juce::Identifier requestKey ("backgroundImageRequest");
}

juce::Image findCached (const juce::String& resourceName)
{
    const auto entry = ResourceRegistry::getInstance().getResource (ResourceName (resourceName), ResourceNamespace::binaryData());
    if (entry.data == nullptr || entry.size <= 0)
        return {};
    // The image cache files a picture made from memory under its data address.
    return juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) entry.data);
}

void show (QM::InstantImage& target, const juce::String& resourceName, juce::RectanglePlacement placement)
{
    // Remember what this component asked for last, so that an older decode cannot win.
    target.getProperties().set (requestKey, resourceName);
    if (auto cached = findCached (resourceName); cached.isValid())
    {
        target.setImage (cached, placement);
        return;
    }

    auto* decoder = Decoder::getInstance();
    decoder->pending.fetch_add (1);
    juce::Component::SafePointer<QM::InstantImage> alive (&target);
    decoder->pool.addJob ([alive, resourceName, placement, decoder]
    {
        auto image = QM::InstantImage::loadResourceImage (resourceName);
        juce::MessageManager::callAsync ([alive, resourceName, placement, image, decoder]
        {
            if (auto* component = alive.getComponent())
                if (component->getProperties()[requestKey].toString() == resourceName)
                    component->setImage (image, placement);
            decoder->pending.fetch_sub (1);
        });
    });
}

bool waitUntilShown (int timeoutMs)
{
    auto* decoder = Decoder::getInstanceWithoutCreating();
    if (decoder == nullptr)
        return true;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (decoder->pending.load() > 0 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return decoder->pending.load() == 0;
}
}
