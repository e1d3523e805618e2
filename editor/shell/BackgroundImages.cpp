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
        // A decode that has begun runs to its end, however slow the machine: the pool would
        // otherwise kill its thread in the middle of it.
        pool.removeAllJobs (true, -1);
        clearSingletonInstance();
    }

    juce::ThreadPool pool { 1 };
    std::atomic<int> pending { 0 };

    JUCE_DECLARE_SINGLETON (Decoder, false)
};

JUCE_IMPLEMENT_SINGLETON (Decoder)

const juce::Identifier requestKey ("backgroundImageRequest");

ResourceRegistry::Entry embedded (const juce::String& resourceName)
{
    return ResourceRegistry::getInstance().getResource (ResourceName (resourceName), ResourceNamespace::binaryData());
}

/** The image cache files a picture made from memory under its data address. */
juce::int64 cacheKeyOf (const ResourceRegistry::Entry& entry)
{
    return (juce::int64) (juce::pointer_sized_int) entry.data;
}
}

juce::Image findCached (const juce::String& resourceName)
{
    const auto entry = embedded (resourceName);
    if (entry.data == nullptr || entry.size <= 0)
        return {};
    return juce::ImageCache::getFromHashCode (cacheKeyOf (entry));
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
    decoder->pool.addJob ([alive, resourceName, placement, decoder, entry = embedded (resourceName)]
    {
        // The decoding thread leaves the shared image cache alone: the framework deletes the
        // cache at shutdown with nothing that orders it after this job. The message thread,
        // where every other user of the cache is, files the picture.
        const auto image = entry.data != nullptr && entry.size > 0 ? juce::ImageFileFormat::loadFrom (entry.data, (size_t) entry.size)
                                                                   : juce::Image();
        juce::MessageManager::callAsync ([alive, resourceName, placement, decoded = image, decoder, key = cacheKeyOf (entry)]
        {
            // Another decode of the same picture may have been filed meanwhile: that one stays
            // the picture's one copy.
            auto image = juce::ImageCache::getFromHashCode (key);
            if (! image.isValid() && decoded.isValid())
            {
                image = decoded;
                juce::ImageCache::addImageToCache (image, key);
            }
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
    const auto start = juce::Time::getMillisecondCounter();
    while (decoder->pending.load() > 0 && (timeoutMs < 0 || juce::Time::getMillisecondCounter() - start < (juce::uint32) timeoutMs))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return decoder->pending.load() == 0;
}
}
