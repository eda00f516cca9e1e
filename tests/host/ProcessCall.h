#pragma once

#include "tools/hostkit/HostKit.h"

#include <functional>
#include <memory>
#include <vector>

namespace lumo::host
{

/** The plug-in's IAudioProcessor::process called straight, as a host's audio thread calls it, with audio buffers,
    parameter changes and a transport made beforehand: nothing of JUCE's hosting side runs inside the call, so all that
    happens in it is the plug-in's own work, its VST3 wrapper included. The instance must have been prepared (by the
    host, as HostedLumo::prepare does) on numChannels channels; blocks go up to maximumBlockSize samples, which may be
    more than the instance was prepared for, as a misbehaving host would send. Each call runs on the thread that makes
    it; one thread at a time. */
class ProcessCall
{
public:
    ProcessCall (juce::AudioPluginInstance& plugin, int numChannels, int maximumBlockSize);
    ~ProcessCall();

    /** False when the instance gave no VST3 audio processor. */
    [[nodiscard]] bool isReady() const noexcept;

    /** The id the plug-in's VST3 wrapper gives one of our parameters. */
    static juce::uint32 parameterId (const char* ourId);

    /** A point of one parameter's automation, to arrive with the next call at a sample offset inside its block, the
        way a host sends the points of its automation lanes; the points of a parameter go in rising offsets. False
        when the call has no room left for it. */
    [[nodiscard]] bool addChange (juce::uint32 parameterId, int sampleOffset, double normalisedValue) noexcept;

    /** One process call on numSamples samples (at most the maximum) with the changes added since the last call;
        false when the plug-in refused it. Makes no heap call of its own. */
    [[nodiscard]] bool process (int numSamples) noexcept;

    /** From the next call on, sends silence with every input channel flagged silent in the bus's silence flags, as
        hosts do for a stopped track, or the noise the calls send otherwise. */
    void sendSilence (bool silent) noexcept;

    /** Run by the host's side whenever the plug-in reads the incoming parameter changes, that is inside process(). */
    void setWhileChangesAreRead (std::function<void()> hook);

    /** Asks the plug-in for the name of its first program, into a buffer of this host's, as a host filling its
        program list does; false when it has none. The text is made on the plug-in's side, so any heap call made
        meanwhile is the plug-in's own. */
    [[nodiscard]] bool readProgramName() noexcept;

    /** Whether every sample of the last call's output was written, finite and normal (the output holds NaN before
        each call). */
    [[nodiscard]] bool outputIsFiniteAndNormal() const noexcept;

    /** The largest magnitude in the last call's output from the given sample on. */
    [[nodiscard]] float outputPeak (int fromSample = 0) const noexcept;

    ProcessCall (const ProcessCall&) = delete;
    ProcessCall& operator= (const ProcessCall&) = delete;

private:
    struct Host;
    std::unique_ptr<Host> host;
};

/** What a host's automation sends with one call: parameters moving in points across the block, the choices and the
    switches stepping on their way, and the bypass turning on or off every sixteen calls, in the middle of a block. */
class AutomationLanes
{
public:
    AutomationLanes();

    /** The same for every parameter the plug-in has: the 21 of a slot moving in points, the bypass turning. */
    static AutomationLanes everyParameter();

    /** Adds the points of the given call; false when the call had no room for them. Allocates nothing. */
    [[nodiscard]] bool addTo (ProcessCall& call, int callIndex, int numSamples) const noexcept;

private:
    explicit AutomationLanes (std::vector<juce::uint32> laneIds);

    std::vector<juce::uint32> ids;
    juce::uint32 bypass = 0;
};

} // namespace lumo::host
