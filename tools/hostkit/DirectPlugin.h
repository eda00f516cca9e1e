#pragma once

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace lumo::host
{

/** A plug-in's component and edit controller made straight from its bundle's factory and connected to each other, as
    the format's own validator and hosts not built on JUCE do it, without JUCE's host in between. The module is
    entered on construction and left on destruction, after both are terminated. */
class DirectPlugin
{
public:
    explicit DirectPlugin (const juce::File& bundle);
    ~DirectPlugin();

    /** False with the reason in error() when the bundle did not load or made no component and controller. */
    bool isReady() const noexcept { return controller != nullptr; }
    const juce::String& error() const noexcept { return problem; }

    Steinberg::Vst::IComponent& getComponent() const noexcept { return *component; }
    Steinberg::Vst::IEditController& getController() const noexcept { return *controller; }

private:
    bool load (const juce::File& bundle);

    juce::DynamicLibrary module;
    bool (*exitModule)() = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (DirectPlugin)
};

} // namespace lumo::host
