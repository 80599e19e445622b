#!/usr/bin/env python3
"""Key presses for a long run of kivo --headless, as a busy user would type.

Usage: soak_input.py TURNS [SEED] > keys

Writes TURNS turns to standard output, one byte per key as the headless
front-end reads them, ending with #QUIT. A turn is a typed line (words,
sentence marks, commas, accents, editing keys, sometimes hundreds of words)
or a command: every command word appears, with the answers its prompts
want, and with file names that exist, that do not, and that are not
vocabulary files. Three Escapes follow every command: each one ends a key
wait (a page, an error report, the overwrite question) or, at a prompt,
clears the line, so a command that waited less than expected cannot leave
keys behind that change the next turn.

Loads and saves are paced by the program (about 0.03 s per row), so they
come rarely and mostly after #NEW has made the vocabulary small.
"""
import random
import sys

ESC = b"\x1b"
ENTER = b"\r"
UP, DOWN, LEFT, RIGHT = b"\xffH", b"\xffP", b"\xffK", b"\xffM"
HOME, END, DELETE, INSERT = b"\xffG", b"\xffO", b"\xffS", b"\xffR"
F1, PAGE_UP, WINDOW_CLOSE = b"\xff;", b"\xffI", b"\xffk"

WORDS = (b"hello there how are you i am fine the cat sat on mat dog ran far away what is your name "
         b"my friend said yes no maybe today tomorrow we talk again soon don't stop it's good very "
         b"big small red blue green house tree 3 14 2.5 o'clock caf\x82 na\x8bve \x9a\x81ber zero").split()
FILLER = ESC * 3


def typed_words(rng, count):
    words = [rng.choice(WORDS) for _ in range(count)]
    text = b""
    for i, word in enumerate(words):
        text += word
        if i + 1 < len(words):
            roll = rng.random()
            text += b", " if roll < 0.08 else b". " if roll < 0.14 else b"? " if roll < 0.18 else b"! " if roll < 0.2 else b" "
    return text + rng.choice([b".", b"?", b"!", b"", b" .", b"??"])


def edited(rng, text):
    """Typing with some editing on the way; the line that results may differ."""
    keys = b""
    for i in range(len(text)):
        keys += text[i:i + 1]
        roll = rng.random()
        if roll < 0.01:
            keys += LEFT + LEFT + b"x" + END
        elif roll < 0.015:
            keys += b"\b"
        elif roll < 0.018:
            keys += HOME + DELETE + END
        elif roll < 0.02:
            keys += rng.choice([b"\t", UP, DOWN, RIGHT, INSERT, F1, PAGE_UP, WINDOW_CLOSE, b"\x01", b"\x07"])
    return keys


def line_turn(rng):
    roll = rng.random()
    if roll < 0.04:
        return ENTER
    if roll < 0.05:
        return typed_words(rng, rng.randint(150, 400)) + ENTER      # a long line, several screen rows
    if roll < 0.06:
        return b"typed then dropped" + ESC + typed_words(rng, 3) + ENTER
    return edited(rng, typed_words(rng, rng.randint(1, 12))) + ENTER


def command_turn(rng, turn):
    name = rng.choice([b"#?", b"##", b"#LIST", b"#VER", b"#CLS", b"#SCREENS", b"#COLOUR", b"#CORRECT",
                       b"#ERROR", b"#COPY", b"#TEXT", b"#ERROR", b"#COLOUR", b"#list", b"#cls"])
    keys = name
    if name == b"#?":
        keys += ENTER + b" "
    elif name == b"#VER":
        keys += ENTER + b"v"
    elif name == b"#SCREENS":
        keys += ENTER + b"1234"
    elif name == b"#COLOUR":
        answers = rng.choice([[b"", b"", b""], [b"14", b"7", b"1"], [b"&HF", b"-1", b"99"], [b"1", b"1", b"0"],
                              [b"2.5", b"15", b"7"], [b"abc", b"12", b"3"]])
        keys += ENTER + b"".join(a + ENTER for a in answers)
    elif name == b"#CORRECT":
        keys += ENTER + rng.choice(WORDS).upper() + ENTER + rng.choice([b"CORRECTED", b"", b"TWO WORDS", b"X"]) + ENTER
    elif name == b"#ERROR":
        keys += b" " + rng.choice([b"53", b"57", b"58", b"9", b"0", b"99", b"x", b"", b"7"]) + ENTER
    elif name == b"#TEXT":
        keys += ENTER + rng.choice([b"notes.txt", b"noise.bin", b"missing.txt", b"", b"SOAK.KV"]) + ENTER
    else:
        keys += ENTER
    return keys + FILLER


def file_turn(rng, turn):
    """The rare, paced commands: #NEW with a little learning, then a save or a load."""
    keys = b"#NEW" + ENTER + FILLER
    for _ in range(rng.randint(1, 4)):
        keys += typed_words(rng, rng.randint(2, 8)) + ENTER
    roll = rng.random()
    if roll < 0.4:
        keys += b"#SAVE" + ENTER + b"soak" + ENTER + b"Y"
    elif roll < 0.5:
        keys += b"#SAVE" + ENTER + b"soak" + ENTER + b"N"
    elif roll < 0.8:
        keys += b"#LOAD" + ENTER + rng.choice([b"soak", b"soak", b"broken", b"notes.txt"]) + ENTER
    else:
        keys += b"#LOAD" + ENTER + b"nothing" + ENTER
    return keys + FILLER


def main():
    turns = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = bytearray(b" ")   # ends the version page
    produced = 0
    while produced < turns:
        roll = rng.random()
        if roll < 0.0008:
            out += file_turn(rng, produced)
        elif roll < 0.004:
            out += b"#NEW" + ENTER + FILLER
        elif roll < 0.08:
            out += command_turn(rng, produced)
        else:
            out += line_turn(rng)
        produced += 1
    out += FILLER * 4 + b"#QUIT" + ENTER
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
