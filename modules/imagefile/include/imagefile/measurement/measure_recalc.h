#pragma once
// CMeasureRecalc: brings every measurement of one image up to date after something its results depend on
// changed (object parameters, pixels, the functions themselves). Each active function gathers over the raw
// pixels, calculates with the image's converter and publishes its results; scripts run their entry points;
// a pass that holds a difference or a script is run once more (their results depend on other functions'
// results); at the end the measurement-function alarms are applied to the new results.
//
// No lock of its own: the caller holds the image's write lock (or otherwise keeps every other user away).

class CSystemImage;

class CMeasureRecalc {
public:
    explicit CMeasureRecalc(CSystemImage* image) : mImage(image) {}

    // A non-null image replaces the stored one; scripts get their "MF_Init" call again. Answers 0.
    int ReInit(CSystemImage* image);
    // Recalculates; allowSecondPass lets a pass with differences or scripts repeat once. A pass runs only
    // while the pixel and measurement parts hold inserted records and the pixel block holds the whole
    // frame its geometry names. Answers 0.
    int Recalc(bool allowSecondPass);
    bool IsFirstRun() const { return mFirstRun; }

private:
    // One pass over the functions; true when it asks for a repeat.
    bool Pass();
    void ApplyAlarms();

    CSystemImage* mImage;
    bool mFirstRun = true;
};
