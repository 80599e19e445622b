#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target under fuzz/corpus/<target>/.

Every seed is made here, from the rules the targets exercise: record lines
and integer items for the tokenizer, vocabulary files (sound and hostile)
for the file target, typed lines for the learner, and key sequences for the
line editor. Run it again after changing it; it replaces the seed folders.
"""
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
CRLF = b"\r\n"


def record(*cells):
    return b",".join(b'"' + c + b'"' for c in cells) + CRLF


def vocabulary(words, questions, stamp=True):
    data = b"%d,%d" % (len(words), len(questions)) + CRLF
    for row in words + questions:
        data += record(*row)
    if stamp:
        data += CRLF + b"09:30:00      12-31-1999" + CRLF
    return data


def tokenizer_seeds():
    text, integers, mixed = b"\x00", b"\xff", b"\x55"
    return {
        "record_of_texts": text + record(b"HELLO", b"1", b"", b"0"),
        "plain_line_with_quotes": text + b'  Hello there, "my friend", how are you?' + CRLF,
        "quote_inside_item": text + b'He said "hi" twice' + CRLF + b'"Yes" she said' + CRLF,
        "blanks_before_comma": text + b"abc  ,def" + CRLF + b"    " + CRLF,
        "comma_in_quotes": text + b'"A,B","",""' + CRLF,
        "long_line": text + b"W" * 5000 + CRLF + b"after",
        "end_mark": text + b'"x",y\x1a"never read"',
        "lone_cr": text + b"a\rb\r\r\nc\r",
        "tabs_and_quotes": text + b'\t"\t q \t"\t,\t"unclosed' + CRLF,
        "integers": integers + b"12,5" + CRLF + b"12abc,abc,-3,+4,2.5,3.5,-2.5,&H1F,&o17,&b101,&x7,&,&17" + CRLF,
        "integer_fractions": integers + b"1D2,1d-2,2.5E1,.5,1.,1e,1e+,0.5e1,1E400,1E-400,-1E400" + CRLF,
        "integer_limits": integers + b"9223372036854775807,9223372036854775808,-9223372036854775808,"
        b"99999999999999999999,&HFFFFFFFFFFFFFFFFF,3000000000000000000" + CRLF,
        "integer_blanks": integers + b' 7 8\t9, "1 2", "3" 4' + CRLF,
        "mixed_vocabulary": mixed + vocabulary([(b"HI", b"1", b"", b"1")], []),
    }


def vocabulary_seeds():
    hello = [(b"HELLO", b"1", b"2|", b"0"), (b"THERE", b"0", b"", b"1")]
    who = [(b"WHO", b"1", b"2|", b"0"), (b"ARE", b"0", b"3|", b"0"), (b"YOU", b"0", b"", b"1")]
    many = [(b"W%d" % i, b"1" if i == 397 else b"0", b"%d|%d|" % (i % 400 + 1, (i * 7) % 400 + 1), b"0")
            for i in range(1, 401)]
    return {
        "empty": b"0,0" + CRLF + CRLF + b"09:30:00      12-31-1999" + CRLF,
        "one_word": vocabulary([(b"HI", b"1", b"", b"1")], []),
        "eight_lines": vocabulary(hello, who),
        "cycle_without_start_or_end": vocabulary([(b"A", b"0", b"2|", b"0"), (b"B", b"0", b"1|", b"0")], []),
        "cycle_through_itself": vocabulary([(b"A", b"1", b"1|", b"0")], [(b"Q", b"1", b"1|1|1|", b"0")]),
        "links_outside_the_table": vocabulary(
            [(b"A", b"1", b"0|2|", b"1"), (b"B", b"1", b"99999|1001|3|", b"0"), (b"C", b"1", b"abc|-1||007|", b"0")],
            [(b"Q", b"1", b"0", b"0"), (b"R", b"1", b"5", b"0")]),
        "links_without_bars": vocabulary([(b"A", b"1", b"2", b"0"), (b"B", b"1", b"|||", b"0")], []),
        "odd_flags": vocabulary([(b"A", b"", b"1|", b"X"), (b"A", b"0", b"2|1|", b"00"), (b"", b"1", b"1|", b"1")], []),
        "short_file": b"3,1" + CRLF + record(b"A", b"1", b"2|", b"0") + record(b"B", b"0", b"", b"1"),
        "truncated_mid_row": b'5,5\r\n"A","1","1|"',
        "counts_too_large": vocabulary([(b"X", b"1", b"", b"1")], []).replace(b"1,0", b"1001,0", 1),
        "counts_negative": b"-1,0" + CRLF + record(b"X", b"1", b"", b"1"),
        "question_count_too_large": b"0,501" + CRLF,
        "counts_as_words": b"abc,def" + CRLF + record(b"X", b"1", b"", b"1"),
        "quote_in_a_cell": vocabulary([(b'SAY"HI', b"1", b"", b"1"), (b"B", b"1", b"", b"1")], []),
        "comma_and_blanks_in_cells": vocabulary([(b"A,B", b"1", b"", b"1"), (b"  C  ", b"1", b"1|", b"1")], []),
        "one_start_among_many": vocabulary(many, []),
        "nul_and_end_mark": b'2,0\r\n"A\x00","1","2|","0"\x1a"B","1","1|","1"\r\n',
        # Cells a save must mend (a quote inside, 4,096 bytes), in an input
        # whose hash sends it through the save and second load.
        "quotes_and_full_length_cells": b'3,0\r\nSAY"HI",1,"",1\r\n"' + b"W" * 4096 + b'",1,2|,0\r\n'
        b'"B","1",' + b"2|" * 2048 + b',"1"\r\n' + CRLF + b"09:30:00      12-31-1999" + CRLF,
    }


def learner_seeds():
    # The control byte: bits 0 and 1 nearly fill the tables, bit 3 makes them
    # small, bits 2 and 4 together save and load at the end.
    plain, fill_words, fill_questions, save, small_full_and_save = b"\x00", b"\x09", b"\x0a", b"\x14", b"\x1f"
    lines = [b"hello", b"hello there.", b"how are you?", b"hello. how are you?", b"yes, no", b"hello .",
             b"the cat and the dog", b"3.14", b"i am bob. who are you?fine", b"don't", b"no no no",
             b"a b a b .", b"one. two. three. four. five. six. seven. eight. nine. ten. eleven.", b""]
    many_words = b" ".join(b"w%d" % i for i in range(260)) + b"."
    many_questions = b" ".join(b"q%d" % i for i in range(230)) + b"?"
    return {
        "examples": plain + b"\n".join(lines),
        "statement_table_fills": fill_words + b" ".join(b"new%d" % i for i in range(20)) + b". new3 new4 new5.",
        "question_table_fills": fill_questions + b" ".join(b"ask%d" % i for i in range(20)) + b"? ask1 ask2?",
        "full_size_tables_fill": b"\x03" + b" ".join(b"new%d" % i for i in range(20)) + b". ask1 ask2 ask3?",
        "more_than_200_words": plain + many_words + b"\n" + many_questions,
        "saved_and_loaded": save + b"hello there.\nwho are you?\nthe cat sat.",
        "quotes_and_odd_bytes": small_full_and_save + b'he said "hi".\n\xe9t\xe9 \x00\x01 \xff!\n\ttab\tword?',
        "marks_without_blanks": plain + b"a.b!c?d,e..f??!!g",
    }


def line_input_seeds():
    def header(top, bottom, colours=0x17, control=1, column=0):
        return bytes([top - 1, bottom - 1, colours, control, column])

    up, down, left, right = b"\xffH", b"\xffP", b"\xffK", b"\xffM"
    home, end, delete, f1, close = b"\xffG", b"\xffO", b"\xffS", b"\xff;", b"\xffk"
    number = 0x80 | 0x17
    return {
        "typed_line": header(4, 22) + b"hello there\r",
        "left_and_insert": header(4, 22) + b"abc" + left + left + b"X\r",
        "editing_keys": header(4, 22) + b"abc\b\b" + delete + home + delete + end + delete + b"\t\tx\x1b" + b"yz" + f1 + close + b"\r",
        "long_line_up_and_down": header(4, 8) + b"x" * 250 + up + up + b"U" + down + b"D" + home + down + down + down + b"E\r",
        "one_row_window": header(12, 12, control=0x03) + b"p" * 170 + home + b"H" + end + b"\b\r",
        "whole_screen": header(1, 25, control=0x02, column=79) + bytes(range(32, 256)) + b"\r",
        "parked_cursor": header(20, 22, control=0x09) + b"after parking\r" + b"two\n",
        "flood": header(4, 22, control=0x05) + b"abcdefghijklmnopqrstuvwxyz" * 3 + b"\r" + b"0123456789" * 3,
        "several_lines": header(4, 22) + b"one\rtwo\n\rthree",
        "numbers": header(4, 22, colours=number) + b"&HFF\r3.5\r2.5\r-5\r7,8\r12ab\r\r1E400\r1d2\r&B101\r\"3,4\"\r",
        "number_edited": header(4, 22, colours=number) + b"19" + left + b"2" + end + b".5\r",
    }


def main():
    corpus = HERE / "corpus"
    for target, seeds in [("fuzz_tokenizer", tokenizer_seeds()), ("fuzz_vocabulary_file", vocabulary_seeds()),
                          ("fuzz_learner", learner_seeds()), ("fuzz_line_input", line_input_seeds())]:
        folder = corpus / target
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)
        print(f"{target}: {len(seeds)} seeds")


if __name__ == "__main__":
    main()
