#pragma once

#include "ui/meters/MeterReadingSource.h"

class LUMOAudioProcessor;

/** The readings the processor publishes, read through its accessors: what the window's meters show. */
class ProcessorMeterReadings final : public MeterReadingSource
{
public:
    explicit ProcessorMeterReadings (LUMOAudioProcessor& processorToRead) : processor (processorToRead) {}

    int getMeterUpdateCount() const override;
    float getOutputLevelDb (int channel) const override;
    float getGainReductionDb (int channel) const override;
    int getTotalNumOutputChannels() const override;

private:
    LUMOAudioProcessor& processor;
};
