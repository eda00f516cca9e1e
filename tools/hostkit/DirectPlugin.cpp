/*
 * Loads a VST3 bundle's Linux x86_64 library by hand and builds its component and controller. load
 * enters the module, takes the factory, creates the first audio-effect class's component and then
 * its controller, initialises both and connects their connection points; each failure stores a
 * reason and returns early, keeping whatever was made. The destructor undoes the steps in reverse
 * from whatever stage load reached, and leaves the module last.
 */
#include "tools/hostkit/DirectPlugin.h"

namespace lumo::host
{
namespace
{
// Nulling the pointer makes a second release of the same member do nothing.
template <typename Interface> void release (Interface*& object)
{
    if (object != nullptr)
        object->release();

    object = nullptr;
}
} // namespace

DirectPlugin::DirectPlugin (const juce::File& bundle) { load (bundle); }

bool DirectPlugin::load (const juce::File& bundle)
{
    using namespace Steinberg;
    // A bundle Foo.vst3 is looked for at Foo.vst3/Contents/x86_64-linux/Foo.so.
    const auto library =
        bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");

    if (! module.open (library.getFullPathName()))
    {
        problem = "could not open " + library.getFullPathName();
        return false;
    }

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (*) ();
    const auto entry = reinterpret_cast<EntryFunction> (module.getFunction ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<FactoryFunction> (module.getFunction ("GetPluginFactory"));
    exitModule = reinterpret_cast<bool (*)()> (module.getFunction ("ModuleExit"));

    if (entry == nullptr || exitModule == nullptr || getFactory == nullptr || ! entry (module.getNativeHandle()))
    {
        // Cleared so the destructor does not call ModuleExit for a module that was never entered.
        exitModule = nullptr;
        problem = "the module does not export or accept ModuleEntry, ModuleExit and GetPluginFactory";
        return false;
    }

    factory = getFactory();

    if (factory == nullptr)
    {
        problem = "the module made no factory";
        return false;
    }

    // Stops at the first class that yields a component.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) != kResultOk)
            continue;

        if (juce::String (info.category) == "Audio Module Class") // the VST3 category of audio effects
            factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
    {
        release (component);
        problem = "no audio effect component";
        return false;
    }

    TUID controllerId {};

    if (component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller))
               != kResultOk
        || controller == nullptr || controller->initialize (nullptr) != kResultOk)
    {
        release (controller);
        problem = "no edit controller";
        return false;
    }

    // Connected only when both sides offer the interface, each then told of the other.
    component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    return true;
}

DirectPlugin::~DirectPlugin()
{
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    release (componentPoint);
    release (controllerPoint);

    // Both are terminated before either is released, and ModuleExit runs only after the factory
    // has been released.
    if (controller != nullptr)
        controller->terminate();

    if (component != nullptr)
        component->terminate();

    release (controller);
    release (component);
    release (factory);

    if (exitModule != nullptr)
        exitModule();
}

} // namespace lumo::host
