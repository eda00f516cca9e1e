/*
 * Calls the plug-in's VST3 IAudioProcessor directly, as a host's audio thread would, using
 * buffers, change lists and a transport that the constructor sets up once, so a process call does
 * no heap work on the test's side. The constructor finds the IComponent through JUCE's extensions
 * visitor, queries IAudioProcessor and IUnitInfo from it, and points one ProcessData at Host's
 * buffers, change lists and transport. For each call, a caller queues changes with addChange,
 * which AutomationLanes::addTo uses for its lanes, picks noise or flagged silence with
 * sendSilence, then calls process. process fills the outputs with NaN, calls the plug-in, drops
 * the queued changes and moves the transport on; outputIsFiniteAndNormal and outputPeak then read
 * only the samples that call wrote. A hook set with setWhileChangesAreRead runs inside the
 * plug-in's request for the change count, so a test can act in the middle of a process call.
 */
#include "ProcessCall.h"

#include "engine/ParameterIds.h"

// Silences shadowing and non-virtual-destructor warnings for the VST3 SDK headers only.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace lumo::host
{
namespace
{
using namespace Steinberg;

/** Implements FUnknown for an object the test owns: no reference counting, and only its own interface. */
template <typename Interface>
struct Owned : Interface
{
    // Keeps only a pointer to the given id, so that id must outlive the object.
    explicit Owned (const TUID& id) : interfaceId (id) {}

    // FUnknown and the one named interface both return this same object; any other id gets
    // kNoInterface and a null pointer.
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, interfaceId))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    // Counting is a no-op that returns 1, because Host owns these objects as members, so a release
    // from the plug-in never deletes them.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    const char* interfaceId;
};

/** One parameter's points in one call, in fixed room. */
struct PointQueue final : Owned<Vst::IParamValueQueue>
{
    PointQueue() : Owned (Vst::IParamValueQueue_iid) {}

    Vst::ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return count; }

    tresult getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;

        sampleOffset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultTrue;
    }

    // Room is fixed at 32 points; once it is full, addPoint returns kResultFalse instead of
    // growing, so queueing never allocates.
    tresult addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        if (count == (int32) points.size())
            return kResultFalse;

        // Points keep the order they were added in; nothing sorts them by offset.
        index = count++;
        points[(size_t) index] = { sampleOffset, value };
        return kResultTrue;
    }

    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };

    Vst::ParamID id = 0;
    int32 count = 0;
    std::array<Point, 32> points {};
};

/** The parameter changes of one call, in and out, in fixed room: a host's automation allocates nothing per block. */
struct Changes final : Owned<Vst::IParameterChanges>
{
    Changes() : Owned (Vst::IParameterChanges_iid) {}

    int32 getParameterCount() override
    {
        if (whileRead)
            whileRead();

        return count;
    }

    Vst::IParamValueQueue* getParameterData (int32 index) override
    {
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }

    // A second change to the same id in one call goes into that id's existing queue as a further
    // point. A new id takes the next of 64 queues, and when all 64 are taken the result is
    // nullptr.
    Vst::IParamValueQueue* addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < count; ++i)
        {
            if (queues[(size_t) i].id == id)
            {
                index = i;
                return &queues[(size_t) i];
            }
        }

        if (count == (int32) queues.size())
            return nullptr;

        index = count++;
        auto& queue = queues[(size_t) index];
        // A queue slot is reused from earlier calls, so its id and its point count are reset here;
        // clear only resets the list's count.
        queue.id = id;
        queue.count = 0;
        return &queue;
    }

    void clear() noexcept { count = 0; }

    int32 count = 0;
    std::array<PointQueue, 64> queues;
    std::function<void()> whileRead;
};

/** The input: noise, the same every call. */
std::vector<float> noise (int numSamples, int seed)
{
    // The fixed seed makes the noise repeat exactly. nextFloat lies in [0, 1), so samples lie in
    // [-0.5, 0.5); for example 0.75 becomes 0.25.
    juce::Random random (seed);
    std::vector<float> samples ((size_t) numSamples);

    for (auto& sample : samples)
        sample = 0.5f * (2.0f * random.nextFloat() - 1.0f);

    return samples;
}
} // namespace

//==============================================================================
struct ProcessCall::Host
{
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IUnitInfo* units = nullptr;
    // Stays kNoProgramListId unless the constructor finds a program list, and readProgramName then
    // fails.
    Vst::ProgramListID programList = Vst::kNoProgramListId;
    Vst::String128 programName {};
    int numChannels = 0, maximumBlockSize = 0;
    std::vector<std::vector<float>> inputs, silence, outputs;
    std::vector<float*> inputPointers, silentPointers, outputPointers;
    bool silent = false;
    Vst::AudioBusBuffers inputBus, outputBus;
    Changes incoming, outgoing;
    Vst::ProcessContext transport {};
    Vst::ProcessData data;
    // How many samples the latest process call asked for; the output checks read no further than
    // this.
    int lastNumSamples = 0;
};

ProcessCall::ProcessCall (juce::AudioPluginInstance& plugin, int numChannels, int maximumBlockSize)
    : host (std::make_unique<Host>())
{
    struct FindComponent : juce::ExtensionsVisitor
    {
        // Only a VST3 client reports a component, so for any other format the pointer stays null
        // and the ProcessCall is not ready.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    };

    FindComponent finder;
    plugin.getExtensions (finder);

    // If the query fails, processor is forced back to null, so isReady is false and process
    // refuses every call.
    if (finder.component == nullptr
        || finder.component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&host->processor))
               != kResultOk)
        host->processor = nullptr;

    if (finder.component != nullptr
        && finder.component->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&host->units)) == kResultOk)
    {
        Vst::ProgramListInfo list {};

        // Only the first program list is used; readProgramName reads program 0 of it.
        if (host->units->getProgramListCount() > 0 && host->units->getProgramListInfo (0, list) == kResultOk)
            host->programList = list.id;
    }
    else
    {
        host->units = nullptr;
    }

    host->numChannels = numChannels;
    host->maximumBlockSize = maximumBlockSize;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // The seed is channel + 1, so channels get different noise, and each channel gets the same
        // noise in every ProcessCall.
        host->inputs.push_back (noise (maximumBlockSize, channel + 1));
        host->silence.emplace_back ((size_t) maximumBlockSize, 0.0f);
        host->outputs.emplace_back ((size_t) maximumBlockSize, 0.0f);
    }

    // Pointers are taken only after every buffer exists; none of these vectors is resized
    // afterwards, so the bus pointers stay valid.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        host->inputPointers.push_back (host->inputs[(size_t) channel].data());
        host->silentPointers.push_back (host->silence[(size_t) channel].data());
        host->outputPointers.push_back (host->outputs[(size_t) channel].data());
    }

    // out of place, as most hosts call it
    host->inputBus.numChannels = numChannels;
    host->inputBus.channelBuffers32 = host->inputPointers.data();
    host->outputBus.numChannels = numChannels;
    host->outputBus.channelBuffers32 = host->outputPointers.data();

    // The sample rate is read once here, so the plug-in must be prepared first; a later prepare at
    // a different rate is not seen.
    host->transport.sampleRate = plugin.getSampleRate();
    host->transport.tempo = 120.0;
    host->transport.timeSigNumerator = 4;
    host->transport.timeSigDenominator = 4;
    host->transport.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                            | Vst::ProcessContext::kTimeSigValid;

    // ProcessData is filled once here; process changes only numSamples and the bus fields.
    auto& data = host->data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &host->inputBus;
    data.outputs = &host->outputBus;
    data.inputParameterChanges = &host->incoming;
    data.outputParameterChanges = &host->outgoing;
    data.processContext = &host->transport;
}

ProcessCall::~ProcessCall()
{
    // Gives back the references gained through queryInterface in the constructor.
    if (host->processor != nullptr)
        host->processor->release();

    if (host->units != nullptr)
        host->units->release();
}

bool ProcessCall::isReady() const noexcept
{
    return host->processor != nullptr;
}

juce::uint32 ProcessCall::parameterId (const char* ourId)
{
    return (juce::uint32) hostedParameterId (ourId).getLargeIntValue();
}

// Fails when all 64 queues or the queue's 32 points are used.
bool ProcessCall::addChange (juce::uint32 parameterId, int sampleOffset, double normalisedValue) noexcept
{
    int32 queueIndex = 0, pointIndex = 0;
    const Vst::ParamID id = parameterId;
    auto* queue = host->incoming.addParameterData (id, queueIndex);
    return queue != nullptr && queue->addPoint (sampleOffset, normalisedValue, pointIndex) == kResultTrue;
}

bool ProcessCall::process (int numSamples) noexcept
{
    // The limit is this object's maximumBlockSize, which the allocation test sets above what the
    // plug-in was prepared for; zero samples is allowed.
    if (host->processor == nullptr || numSamples < 0 || numSamples > host->maximumBlockSize)
        return false;

    // The plug-in's output changes from the previous call are dropped so they cannot pile up and
    // fill the 64 queues.
    host->outgoing.clear();
    host->inputBus.channelBuffers32 = host->silent ? host->silentPointers.data() : host->inputPointers.data();
    // One flag bit per channel, for example 2 channels give (1 << 2) - 1 = 3. Only the all-zero
    // silence buffers are ever flagged.
    host->inputBus.silenceFlags = host->silent ? (((uint64) 1 << host->numChannels) - 1) : 0;
    host->outputBus.silenceFlags = 0;
    host->data.numSamples = numSamples;

    // NaN marks every sample the plug-in must write, so any sample left unwritten fails
    // outputIsFiniteAndNormal.
    for (auto& channel : host->outputs)
        std::fill (channel.begin(), channel.begin() + numSamples, std::numeric_limits<float>::quiet_NaN());
    host->lastNumSamples = numSamples;

    const auto result = host->processor->process (host->data);

    // Queued changes apply to exactly one call, so automation has to be added again before each
    // call.
    host->incoming.clear();
    // The transport moves on by the block length, so the next call's context continues where this
    // one ended.
    host->transport.projectTimeSamples += numSamples;
    return result == kResultOk;
}

void ProcessCall::sendSilence (bool silent) noexcept
{
    host->silent = silent;
}

void ProcessCall::setWhileChangesAreRead (std::function<void()> hook)
{
    host->incoming.whileRead = std::move (hook);
}

bool ProcessCall::readProgramName() noexcept
{
    return host->units != nullptr && host->programList != Vst::kNoProgramListId
           && host->units->getProgramName (host->programList, 0, host->programName) == kResultOk;
}

bool ProcessCall::outputIsFiniteAndNormal() const noexcept
{
    // Zero passes, while subnormals such as 1e-40f, infinities and NaN fail.
    for (const auto& channel : host->outputs)
        for (int i = 0; i < host->lastNumSamples; ++i)
            if (const auto x = channel[(size_t) i]; ! (std::isfinite (x) && (x == 0.0f || std::isnormal (x))))
                return false;

    return true;
}

float ProcessCall::outputPeak (int fromSample) const noexcept
{
    auto peak = 0.0f;

    // fromSample is clamped to 0; an empty range gives a peak of 0.
    for (const auto& channel : host->outputs)
        for (int i = juce::jmax (0, fromSample); i < host->lastNumSamples; ++i)
            peak = juce::jmax (peak, std::abs (channel[(size_t) i]));

    return peak;
}

//==============================================================================
AutomationLanes::AutomationLanes()
    : ids { ProcessCall::parameterId (ParamIds::threshold), ProcessCall::parameterId (ParamIds::releaseMs),
            ProcessCall::parameterId (ParamIds::mix),       ProcessCall::parameterId (ParamIds::drive),
            ProcessCall::parameterId (ParamIds::tilt),      ProcessCall::parameterId (ParamIds::outputLpf),
            ProcessCall::parameterId (ParamIds::mode),      ProcessCall::parameterId (ParamIds::safeMode),
            ProcessCall::parameterId (ParamIds::trafoOn),   ProcessCall::parameterId (ParamIds::dualMono) },
      bypass (ProcessCall::parameterId (ParamIds::bypassOn))
{
}

// Whatever lanes are passed in, the bypass lane is always bypassOn.
AutomationLanes::AutomationLanes (std::vector<juce::uint32> laneIds)
    : ids (std::move (laneIds)), bypass (ProcessCall::parameterId (ParamIds::bypassOn))
{
}

AutomationLanes AutomationLanes::everyParameter()
{
    std::vector<juce::uint32> laneIds;

    for (const auto* id : ParamIds::tracked)
        laneIds.push_back (ProcessCall::parameterId (id));

    return AutomationLanes (std::move (laneIds));
}

bool AutomationLanes::addTo (ProcessCall& call, int callIndex, int numSamples) const noexcept
{
    // The start, middle and last sample of the block, for example 0, 32 and 63 for 64 samples;
    // blocks shorter than 3 samples use only offset 0.
    const int offsets[] = { 0, numSamples / 2, numSamples - 1 };
    const auto pointsPerLane = numSamples >= 3 ? 3 : 1;
    auto added = true;

    // Because && short-circuits, no further change is queued after the first one fails.
    for (size_t lane = 0; lane < ids.size(); ++lane)
        for (int point = 0; point < pointsPerLane; ++point)
            added = added
                    && call.addChange (ids[lane],
                                       offsets[point],
                                       0.5 + 0.5 * std::sin (0.37 * (callIndex * 3 + point) + (double) lane));

    // Every 16th call switches bypass at mid-block: on at call 0, off at 16, on again at 32.
    if (callIndex % 16 == 0)
        added = added && call.addChange (bypass, numSamples / 2, (callIndex / 16) % 2 == 0 ? 1.0 : 0.0);

    return added;
}

} // namespace lumo::host
