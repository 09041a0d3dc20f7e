# Prints what a MIDI reader makes of a file, one line per fact, so that the
# C++ test can judge the writer by an independent reader.
import sys

import mido

midi = mido.MidiFile(sys.argv[1])
print("type", midi.type)
print("ticks", midi.ticks_per_beat)
print("tracks", len(midi.tracks))
for index, track in enumerate(midi.tracks):
    ends = sum(1 for m in track if m.type == "end_of_track")
    print("track", index, "end_of_track", ends, "last", track[-1].type)
    now = 0
    for message in track:
        now += message.time
        if message.type == "set_tempo":
            print("tempo", now, message.tempo)
        elif message.type == "time_signature":
            print("time_signature", now, message.numerator, message.denominator)
        elif message.type == "track_name":
            print("name", now, message.name)
        elif message.type in ("note_on", "note_off"):
            velocity = message.velocity if message.type == "note_on" else 0
            print("note", now, message.channel, message.note, velocity)
