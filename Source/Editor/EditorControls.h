#pragma once

#include "Controls/ContextClickable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// The records the editor keeps for its parameter controls and its layout. In each control record
// the attachment is the last member, so it is destroyed before the control it binds.

// A rotary knob with its caption above it.
struct KnobControl
{
    explicit KnobControl (const juce::String& id) : parameterID (id) {}

    const juce::String parameterID;
    ContextClickable<juce::Slider> slider{ juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    juce::Label caption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobControl)
};

// A drop-down list of a choice parameter's names with its caption above it.
struct ComboControl
{
    explicit ComboControl (const juce::String& id) : parameterID (id) {}

    const juce::String parameterID;
    ContextClickable<juce::ComboBox> box;
    juce::Label caption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboControl)
};

// An on/off switch; its caption is the button text, drawn beside the switch.
struct ToggleControl
{
    explicit ToggleControl (const juce::String& id) : parameterID (id) {}

    const juce::String parameterID;
    ContextClickable<juce::ToggleButton> button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleControl)
};

// One of the five panels, left to right: DELAY, TONE, CHARACTER, REVERB, OUTPUT.
struct SectionInfo
{
    juce::String title;
    juce::Rectangle<int> bounds;              // written by the layout
    juce::Component* sectionSwitch = nullptr; // the bypass switch, if the section has one
    int weight = 1;                           // share of the window's width
};

enum class ControlKind : std::int32_t
{
    knob = 0,
    combo = 1,
    toggle = 2,
    divisionKnob = 3,
    filterSelector = 4,
    throwButton = 5,
};

// Which reverb engine a control belongs to.
enum class ShowFor : std::int32_t
{
    always = 0,
    normalEngine = 1,
    springEngine = 2,
};

// One placed control, in creation order, which is also the order controls stack in their column.
struct LayoutEntry
{
    ControlKind kind = ControlKind::knob;
    std::int32_t index = 0;   // position in the knob, combo or toggle list; 0 for the other kinds
    std::int32_t section = 0; // panel 0..4
    std::int32_t column = 0;  // 0 or 1 within the panel
    ShowFor showFor = ShowFor::always;
};
