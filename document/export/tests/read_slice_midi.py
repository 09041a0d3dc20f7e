# Prints what a MIDI reader makes of an exported file, one fact per line,
# so that the C++ tests judge the export by an independent reader.
import sys

import mido

midi = mido.MidiFile(sys.argv[1])
print("type", midi.type)
print("ticks", midi.ticks_per_beat)
print("tracks", len(midi.tracks))
print("length %.6f" % midi.length)
for index, track in enumerate(midi.tracks):
    now = 0
    for message in track:
        now += message.time
        if message.type == "set_tempo":
            print("tempo", now, message.tempo)
        elif message.type == "time_signature":
            print("time_signature", now, message.numerator, message.denominator)
        elif message.type == "track_name":
            print("name", now, message.name)
        elif message.type == "note_on":
            print("note", now, message.channel, message.note, message.velocity)
        elif message.type == "end_of_track":
            print("end", index, now)
