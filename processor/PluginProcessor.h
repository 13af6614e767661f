#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include "dsp/LatestUpdate.h"
#include "dsp/M_OS.h"
#include "dsp/MasterGain.h"
#include "dsp/MClipper.h"
#include "dsp/MCompressor.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MixUtil.h"
#include "dsp/Stk.h"
#include "processor/K482.h"
#include "processor/K485.h"
#include "processor/K487.h"
#include "processor/Lv2Announcement.h"
#include "processor/MessageThreadTeardown.h"
#include "state/Globals.h"
#include "state/GuardedUndoManager.h"
#include "state/OVUtils.h"
#include "state/PresetSettingsFile.h"

#include <array>
#include <atomic>
#include <mutex>

namespace ParameterTable
{
enum class GlobalChange;
enum class DelayChange;
enum class ReverbChange;
enum class DuckingChange;
} // namespace ParameterTable

class PluginProcessor : private MessageThreadTeardown,
                        public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void restoreLastGoodValue (const juce::String& parameterID);
    void timerCallback (int timerID) override;

    //==============================================================================
    void setEXTRAState (juce::var value, juce::String id, juce::String treeType);
    juce::var getEXTRAState (juce::String id, juce::String treeType);

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    using TextFunction = std::function<juce::String (float, int)>;
    using ReadingFunction = std::function<float (const juce::String&)>;

    void addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                    const juce::String& id,
                    const juce::String& name,
                    juce::Atomic<float>& valueMember,
                    float minimum,
                    float maximum,
                    float step,
                    float skew,
                    TextFunction valueToText = nullptr,
                    ReadingFunction textToValue = nullptr);

    //==============================================================================
    bool getParam (juce::String id);
    void setParam (juce::String id, int enabled);

    /** The gain reduction in dB at the selected ducking position. */
    double getAmountOfDucking();

    /** Measures one channel for a level meter (peak or RMS, by type) and hands the level to the
        message thread, which moves the meter on its next tick. Audio thread only. */
    void calculateLevel (juce::SmoothedValue<double>& meter, juce::AudioBuffer<double>& buffer, int channel, Globals::LevelType type);

    /** Measures the RMS of one channel for an RMS meter. Audio thread only. */
    void processLevelValue (juce::SmoothedValue<double>& meter, juce::AudioBuffer<double>& buffer, int channel);

    /** Runs the output saturation on the wet buffer, oversampled when oversampling is on. */
    void processWet();

    static juce::String timeSignBoxToString (float value, int maximumLength);
    static juce::String duckingPosToString (float value, int maximumLength);

    juce::String clockRateToString (float value, int maximumLength) const;
    float stringToClockRate (const juce::String& text) const;

    //==============================================================================
    // Parameter IDs: stored in hosts' sessions and automation, never to be renamed.
    inline static const juce::String pInfoDump { "ov_k480_infodump_btn" };
    inline static const juce::String pBypassBtn { "ov_k480_bypass_btn" };
    inline static const juce::String pPhaseBtn { "ov_k480_pol_btn" };
    inline static const juce::String pOsButton { "ov_k480_os_btn" };
    inline static const juce::String pK482_powerBtn { "ov_k480_k482power_btn" };
    inline static const juce::String pK482_clockRateSldr { "ov_k480_k482clockRate_sldr" };
    inline static const juce::String pK482_regenSldr { "ov_k480_k482regen_sldr" };
    inline static const juce::String pK482_lpfSldr { "ov_k480_k482lpf_sldr" };
    inline static const juce::String pK482_bwSldr { "ov_k480_k482bw_sldr" };
    inline static const juce::String pK482_hpfSldr { "ov_k480_k482hpf_sldr" };
    inline static const juce::String pK482_modDepthSldr { "ov_k480_k482modepth_sldr" };
    inline static const juce::String pK482_modRateSldr { "ov_k480_k482modrate_sldr" };
    inline static const juce::String pK482_BBDSldr { "ov_k480_k482bbd_sldr" };
    inline static const juce::String pK482_mixSldr { "ov_k480_k482mix_sldr" };
    inline static const juce::String pK482_phaseBtn { "ov_k480_k482phase_btn" };
    inline static const juce::String pK482_PPTypeSldr { "ov_k480_k482pptype_sldr" };
    inline static const juce::String pK482_offsetLSldr { "ov_k480_k482offsetl_sldr" };
    inline static const juce::String pK482_offsetRSldr { "ov_k480_k482offsetr_sldr" };
    inline static const juce::String pK482_satSldr { "ov_k480_k482sat_sldr" };
    inline static const juce::String pK482_lockToDawBtn { "ov_k480_k482locktodaw_btn" };
    inline static const juce::String pK482_rythmSldr { "ov_k480_k482rythm_sldr" };
    inline static const juce::String pK482_timeSignBox { "ov_k480_k482timesign_box" };
    inline static const juce::String pK482_BBDNoiseBtn { "ov_k480_k482bbdnoise_btn" };
    inline static const juce::String pK482_BBDNoiseSldr { "ov_k480_k482bbdnoise_sldr" };
    inline static const juce::String pK482_inputSldr { "ov_k480_k482input_sldr" };
    inline static const juce::String pK482_outputSldr { "ov_k480_k482output_sldr" };
    inline static const juce::String pK485_powerBtn { "ov_k480_k485power_btn" };
    inline static const juce::String pK485_lockToDawBtn { "ov_k480_k485locktodaw_btn" };
    inline static const juce::String pK485_preDelaySldr { "ov_k480_k485predelay_sldr" };
    inline static const juce::String pK485_timeSignBox { "ov_k480_k485timesign_box" };
    inline static const juce::String pK485_rythmSldr { "ov_k480_k485rythm_sldr" };
    inline static const juce::String pK485_dampingSldr { "ov_k480_k485damping_sldr" };
    inline static const juce::String pK485_decaySlider { "ov_k480_k485decay_sldr" };
    inline static const juce::String pK485_decayDiffOneSldr { "ov_k480_k485diffone_sldr" };
    inline static const juce::String pK485_plateSizeSldr { "ov_k480_k485platesize_sldr" };
    inline static const juce::String pK485_satSldr { "ov_k480_k485sat_sldr" };
    inline static const juce::String pK485_decayDiffTwoSldr { "ov_k480_k485difftwo_sldr" };
    inline static const juce::String pK485_hpfSldr { "ov_k480_k485hpf_sldr" };
    inline static const juce::String pK485_bwSldr { "ov_k480_k485bandwidth_sldr" };
    inline static const juce::String pK485_lpfSldr { "ov_k480_k485lpf_sldr" };
    inline static const juce::String pK485_inputSldr { "ov_k480_k485input_sldr" };
    inline static const juce::String pK485_mixSldr { "ov_k480_k485mix_sldr" };
    inline static const juce::String pK485_outputSldr { "ov_k480_k485output_sldr" };
    inline static const juce::String pK486_outputSldr { "ov_k480_k486output_sldr" };
    inline static const juce::String pK486_inputSatSldr { "ov_k480_k486inputsat_sldr" };
    inline static const juce::String pK486_mixSldr { "ov_k480_k486mix_sldr" };
    inline static const juce::String pDuckingPosBox { "ov_k480_duckingpos_box" };
    inline static const juce::String pDuckingThresholdSldr { "ov_k480_duckingthrshld_sldr" };
    inline static const juce::String pDuckingReleaseSldr { "ov_k480_duckingrel_sldr" };
    inline static const juce::String pDuckingAttackSldr { "ov_k480_duckingatt_sldr" };
    inline static const juce::String pDuckingKneeSldr { "ov_k480_duckingknee_sldr" };
    inline static const juce::String pDuckingRatioSldr { "ov_k480_duckingratio_sldr" };
    inline static const juce::String pDuckingModeSldr { "ov_k480_duckingmode_sldr" };
    inline static const juce::String pModuleOrderBtn { "ov_k480_moduleorder_btn" };
    inline static const juce::String pParalelBtn { "ov_k480_paralel_btn" };
    inline static const juce::String pAAXgrParam { "ov_k480_gainreduction_val" };
    inline static const juce::String pMixTypeSldr { "ov_k480_mixtype_sldr" };
    inline static const juce::String pMainOutSldr { "ov_k480_mainout_sldr" };
    inline static const juce::String pResetBtn { "ov_k480_reset_btn" };
    inline static const juce::String pK482_BBDTypeSldr { "ov_k480_k482bbdtype_sldr" };

    //==============================================================================
    juce::StringArray parameterIds;

    // Current plain values; the initial values are the parameters' stated defaults.
    juce::Atomic<float> infoDumpValue { 0.0f };
    juce::Atomic<float> bypassValue { 0.0f };
    juce::Atomic<float> polarityValue { 0.0f };
    juce::Atomic<float> osValue { 0.0f };
    juce::Atomic<float> k482PowerValue { 1.0f };
    juce::Atomic<float> k482ClockRateValue { 120.0f };
    juce::Atomic<float> k482RegenValue { 0.31f };
    juce::Atomic<float> k482LpfValue { 8000.0f };
    juce::Atomic<float> k482BwValue { 0.0f };
    juce::Atomic<float> k482HpfValue { 8000.0f };
    juce::Atomic<float> k482ModDepthValue { 0.133f };
    juce::Atomic<float> k482ModRateValue { 0.081f };
    juce::Atomic<float> k482TextureValue { 0.439f };
    juce::Atomic<float> k482MixValue { 17.1f };
    juce::Atomic<float> k482PhaseValue { 0.0f };
    juce::Atomic<float> k482PingPongTypeValue { 0.0f };
    juce::Atomic<float> k482OffsetLValue { 0.0f };
    juce::Atomic<float> k482OffsetRValue { 0.0f };
    juce::Atomic<float> k482SatValue { 0.0f };
    juce::Atomic<float> k482LockToDawValue { 0.0f };
    juce::Atomic<float> k482RythmValue { 0.0f };
    juce::Atomic<float> k482SubDivValue { 2.0f };
    juce::Atomic<float> k482NoiseValue { 0.0f };
    juce::Atomic<float> k482NoiseOnValue { 1.0f };
    juce::Atomic<float> k482InputValue { 0.0f };
    juce::Atomic<float> k482OutputValue { 0.0f };
    juce::Atomic<float> k482TypeValue { 0.0f };
    juce::Atomic<float> k485PowerValue { 1.0f };
    juce::Atomic<float> k485PreDelayValue { 0.0f };
    juce::Atomic<float> k485LockToDawValue { 0.0f };
    juce::Atomic<float> k485SubDivValue { 2.0f };
    juce::Atomic<float> k485RythmValue { 0.0f };
    juce::Atomic<float> k485DecayValue { 0.412f };
    juce::Atomic<float> k485PlateSizeValue { 0.0f };
    juce::Atomic<float> k485BandWidthValue { 0.074f };
    juce::Atomic<float> k485MixValue { 0.175f };
    juce::Atomic<float> k485LpfValue { 10000.0f };
    juce::Atomic<float> k485HpfValue { 10.0f };
    juce::Atomic<float> k485DampingValue { 4000.0f };
    juce::Atomic<float> k485DiffOneValue { 70.0f };
    juce::Atomic<float> k485DiffTwoValue { 50.0f };
    juce::Atomic<float> k485SatValue { 0.0f };
    juce::Atomic<float> k485InputValue { 0.0f };
    juce::Atomic<float> k485OutputValue { 0.0f };
    juce::Atomic<float> k486OutputValue { 0.0f };
    juce::Atomic<float> k486SatValue { 0.01f };
    juce::Atomic<float> k486MixValue { 100.0f };
    juce::Atomic<float> duckingPosValue { 2.0f };
    juce::Atomic<float> duckingThresholdValue { 0.0f };
    juce::Atomic<float> duckingReleaseValue { 1.0f };
    juce::Atomic<float> duckingAttackValue { 100.0f };
    juce::Atomic<float> duckingKneeValue { 0.0f };
    juce::Atomic<float> duckingRatioValue { 40.0f };
    juce::Atomic<float> duckingModeValue { 0.0f };
    juce::Atomic<float> moduleOrderValue { 0.0f };
    juce::Atomic<float> processingTypeValue { 0.0f };
    juce::Atomic<float> mainOutValue { 0.0f };
    juce::Atomic<float> resetValue { 0.0f };
    juce::Atomic<float> gainReductionValue { 5.0f };

    juce::StringArray mixTypeNames { "Linear", "Balanced", "Sin3dB", "Sin4.5dB", "Sin6dB", "SR3dB", "SR4.5dB" };
    juce::Atomic<float> mixTypeValue { 0.0f };

    juce::String wrapperTypeName;
    juce::String osDescription;
    juce::String previousVersion;
    OVUtils presetUtils;

    /** The stars that this instance's preset browsers could not save, for the next browser it
        opens. Message thread only. */
    PresetSettingsFile::Session favouritesSession;

    std::atomic<bool> redDotShown { false };
    std::atomic<bool> redDotPending { false };

    /** Timer 0 marks the state as modified once a parameter other than Reset changed while it
        ran. Started and stopped only through these (message thread), so that parameter handling
        on the audio thread can tell whether it runs without taking the timers' lock. */
    void startMarkingChanges (int intervalMs);
    void stopMarkingChanges();

    juce::MemoryBlock abSlotB;
    juce::MemoryBlock abSlotA;
    int abSide = 0;

    /** Guards the state tree and its undo history against a host that asks for the state from
        another thread: hold it for any read or write of apvts.state or use of undoManager off the
        audio thread (which never touches either). The editor's attachments take it through
        undoManager (see TreeAttachments.h); the tree's own flush and copy take the tree's lock too. */
    juce::CriticalSection stateLock;

    GuardedUndoManager undoManager { stateLock, 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;

    /** Tells an LV2 host the values it cannot know: at preparation and after a state is applied. */
    Lv2ValueAnnouncer lv2Values { *this };

    /** Timer of the message thread's housekeeping: latency reports, the undo history and the
        units' warnings from the audio thread. */
    static constexpr int housekeepingTimerId = 14;
    static constexpr int housekeepingIntervalMs = 50;

    /** Parameter changes recorded in one undo transaction before the housekeeping timer starts
        the next, so that host automation cannot grow the history without bound. */
    static constexpr int maxActionsPerUndoTransaction = 100;

    std::atomic<bool> extraStateChanged { false };
    std::atomic<double> hostBpm { 11.0 };
    double previousHostBpm = -1.0;
    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };

    stk::Stk dspContext;
    std::unique_ptr<K_482> delayModule;
    std::unique_ptr<K_485> reverbModule;
    std::unique_ptr<K_487> outputSaturation;
    MCompressor<double> outDuckerL;
    MCompressor<double> outDuckerR;
    std::atomic<int> duckAtOutput { 0 };
    juce::SmoothedValue<double> outGainReduction;     // audio thread only; see outGainReductionDb
    juce::SmoothedValue<double> outGainReductionPeak; // audio thread only
    std::unique_ptr<MasterGain> outGain;
    std::unique_ptr<DSPMixer> outMixer;
    juce::AudioBuffer<double> wetBuffer;
    std::unique_ptr<MasterGain> mainOutGain;
    std::atomic<int> peakHoldExpiredL { 0 };
    std::atomic<int> peakHoldExpiredR { 0 };
    float meterFloorDb = -60.0f;

    // The level meters belong to the message thread: the audio thread only posts each block's
    // levels, and timer 11 moves the meters.
    juce::SmoothedValue<double> inputPeakLevelL, inputPeakLevelR;
    juce::SmoothedValue<double> outputPeakLevelL, outputPeakLevelR;
    juce::SmoothedValue<double> inputRmsLevelL, inputRmsLevelR;
    juce::SmoothedValue<double> outputRmsLevelL, outputRmsLevelR;

    std::unique_ptr<MClipper> outputClipper;
    juce::SmoothedValue<double> clipperGainReductionDisplay; // audio thread only; see clipperGainReductionDb
    M_OS oversampler;
    juce::AudioBuffer<double> alignedDryBuffer;

    // Current values of the audio thread's gain-reduction displays, for the message thread.
    std::atomic<double> outGainReductionDb { 0.0 };
    std::atomic<double> clipperGainReductionDb { 0.0 };

    std::atomic<float> bbdSyncedRate { 120.0f };
    std::atomic<float> revSyncedPreDelayMs { 100.0f };
    // One slot per ParameterTable::EnableFlag (checked there), every control enabled at first.
    std::atomic<int> enableFlags[15] { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

private:
    struct MeterFeed
    {
        std::atomic<float> highestDb { -1000.0f }; // highest level posted since the last tick
        std::atomic<float> latestDb { -1000.0f };  // level of the latest block
        std::atomic<bool> fresh { false };
    };

    enum MeterIndex
    {
        inPeakL,
        inPeakR,
        outPeakL,
        outPeakR,
        inRmsL,
        inRmsR,
        outRmsL,
        outRmsR,
        numMeters
    };

    bool enabled (int flag) const { return enableFlags[flag].load (std::memory_order_relaxed) != 0; }
    void applyGlobalChange (ParameterTable::GlobalChange change, float value);
    void applyDelayChange (ParameterTable::DelayChange change, float value);
    void applyReverbChange (ParameterTable::ReverbChange change, float value);
    void applyDuckingChange (ParameterTable::DuckingChange change, float value);
    void applyDelayTiming();
    void applyDelayFilters();
    void applyReverbTiming();
    void applyReverbFilters();
    void applyDuckingPositions();
    void reportLatency();
    /** Applies every parameter but Reset and Bypass as it stands in the tree. */
    void applyParameters();
    /** Hands the current latency to the host at once; never on the audio thread. */
    void reportLatencyNow();
    /** After a restored state changed the latency: gives the message thread a bounded moment to
        hand it to the host, where waiting can help; the host may hear of it only later. */
    void awaitLatencyHandedToHost();
    static constexpr int latencyHandOverOwnThreadMs = 250; // a safety net: it answers in about a millisecond
    static constexpr int latencyHandOverHostThreadMs = 20; // it may be waiting for the restore itself
    int moduleStageLatency() const;
    template <typename Fn>
    void forEachDucker (Fn&& fn);

    void processChunk (juce::AudioBuffer<float>& host, int start, int length);
    void readInput (const juce::AudioBuffer<float>& host, int start, int length, int channels, bool bypassed);
    void runOutputStage (int length);
    void clipOutput (int length);
    void writeOutput (juce::AudioBuffer<float>& host, int start, int length, int channels, bool bypassed) const;
    void alignDry (juce::AudioBuffer<double>& buffer, size_t lineIndex);
    void runModules (int length);
    void postLevel (MeterIndex meter, float levelDb);
    void tickMeters();
    juce::SmoothedValue<double>& meter (MeterIndex index);
    MeterIndex indexOf (const juce::SmoothedValue<double>& meterRef);
    void resetMeters (double sampleRate);

    juce::AudioBuffer<double> workBuffer;
    int preparedChannels = 0; // capacity of the working buffers
    int preparedBlockSize = 0;
    juce::AudioBuffer<double> parallelA;
    juce::AudioBuffer<double> parallelB;
    MDelayLine2 parallelAlignA; // brings a half of the parallel stage to the longer half's latency
    MDelayLine2 parallelAlignB;
    std::array<MeterFeed, numMeters> meterFeeds;
    std::atomic<bool> metersToFloor { false };
    std::atomic<double> meterSampleRate { 44100.0 };
    double meterRampRate = 44100.0; // message thread
    // The latency last handed to the host, and whether the message thread should look again.
    // The audio thread never tells the host itself (some hosts fail then): it merely raises the
    // flag for the housekeeping timer. Preparation and a restored state tell the host at once.
    std::atomic<int> reportedLatency { 0 };
    std::atomic<bool> latencyStale { false };
    std::mutex latencyReportLock;
    std::atomic<bool> audioMayRun { false }; // from the end of prepareToPlay to releaseResources
    std::atomic<bool> markingChanges { false }; // whether timer 0 runs

    // Derived settings computed from several parameters, each by one caller at a time.
    LatestUpdate delayTimingUpdate, delayFilterUpdate, reverbTimingUpdate, reverbFilterUpdate, duckingUpdate;

    void housekeeping();
    int currentLatency() const;

    /** The value member of a parameter, or nullptr for an unknown ID. */
    juce::Atomic<float>* valueMemberFor (const juce::String& parameterID);

    /** Re-reads the clock-rate display unit from the tree into clockRateUnit. */
    void refreshClockRateUnit();

    // Mirror of the "ClockRate" display unit entry: hosts ask for value texts from any
    // thread, while the tree may only be read on the message thread.
    std::atomic<int> clockRateUnit { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
