/*
 * Loads an input file whole into a float buffer and writes a finished buffer back to disk,
 * choosing the output format by file extension. Reading and writing share one format manager,
 * built on first use. Failures come back as an empty result or false with a sentence in error,
 * which is left alone on success. canWriteAudioFile tests the settings without touching the disk,
 * so it can run before a long render; the write itself repeats only the extension lookup and
 * relies on the writer to refuse bad settings.
 */
#include "AudioFiles.h"

namespace
{
juce::AudioFormatManager& formats()
{
    // Static, so the formats are registered once and live until the program ends; the raw
    // AudioFormat pointers that formatFor returns stay valid that long. The manager cannot be
    // copied, hence the pointer.
    static const auto manager = []
    {
        auto m = std::make_unique<juce::AudioFormatManager>();
        m->registerBasicFormats();
        return m;
    }();
    return *manager;
}

juce::AudioFormat* formatFor (const juce::File& file)
{
    // The extension includes its dot, and lower case lets "Mix.WAV" match ".wav".
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension.isEmpty())
        return nullptr;

    // Only the formats the tool promises, whatever else the framework can do.
    if (!juce::StringArray{ ".wav", ".aif", ".aiff", ".flac" }.contains (extension))
        return nullptr;
    return formats().findFormatForFileExtension (extension);
}
} // namespace

std::optional<LoadedAudio> readAudioFile (const juce::File& file, juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return std::nullopt;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + ": not a WAV, AIFF or FLAC file, or damaged";
        return std::nullopt;
    }

    // This also turns away a file that claims zero channels.
    if (reader->numChannels != 1 && reader->numChannels != 2)
    {
        error = "input has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported";
        return std::nullopt;
    }
    if (reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0)
    {
        error = "input sample rate " + juce::String (reader->sampleRate) + " Hz is not supported";
        return std::nullopt;
    }
    // A 32-bit length keeps the render in memory; an hour at 192 kHz still fits.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
    {
        error = "input is too long";
        return std::nullopt;
    }

    LoadedAudio audio;
    audio.sampleRate = reader->sampleRate;
    // The length check above caps the count at about 1.07 billion samples, so narrowing it to int
    // cannot overflow.
    audio.buffer.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
    if (!reader->read (&audio.buffer, 0, (int)reader->lengthInSamples, 0, true, true))
    {
        error = "cannot read the audio data of " + file.getFullPathName();
        return std::nullopt;
    }
    return audio;
}

bool canWriteAudioFile (const juce::File& file, int bits, bool floatingPoint, juce::String& error)
{
    auto* format = formatFor (file);
    if (format == nullptr)
    {
        error = "cannot tell the output format from \"" + file.getFileName() + "\": use .wav, .aif, .aiff or .flac";
        return false;
    }
    // The bit depth alone cannot tell float from integer samples, so float is tied to the format's
    // name before the depth is looked up.
    if (floatingPoint && !format->getFormatName().containsIgnoreCase ("wav"))
    {
        error = "32-bit float output needs a .wav file";
        return false;
    }
    // For example, FLAC offers 16 and 24 bits, so 32 is refused here.
    if (!format->getPossibleBitDepths().contains (bits))
    {
        error = format->getFormatName() + " cannot store " + juce::String (bits) + "-bit samples";
        return false;
    }
    return true;
}

bool writeAudioFileAtomically (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                               int bits, juce::String& error)
{
    auto* format = formatFor (file);
    if (format == nullptr)
    {
        error = "unknown output format: " + file.getFileName();
        return false;
    }

    if (!file.getParentDirectory().isDirectory())
    {
        error = "cannot write " + file.getFullPathName() + ": the folder does not exist";
        return false;
    }

    // On every early return below, the destructor deletes the temporary file, and an existing
    // target keeps its old contents.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // The inner block ends the writer's life before the rename. Its destructor completes the
        // header and closes the stream; moving the file earlier could put an unfinished one in
        // place.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (!stream->openedOk())
        {
            error = "cannot write " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
            return false;
        }

        // The writer takes over the stream only when creation succeeds. On null, the unique_ptr
        // still owns the stream and frees it, so release must come after the null check.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned int)buffer.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write " + file.getFileName() + " with these settings";
            return false;
        }
        stream.release(); // the writer owns it now

        if (!writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
        {
            error = "cannot write " + file.getFullPathName() + ": disk full or not writable";
            return false;
        }
    }

    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the rendered file into place at " + file.getFullPathName();
        return false;
    }
    return true;
}
