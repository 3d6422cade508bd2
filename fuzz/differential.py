#!/usr/bin/env python3
"""Differential testing: runs random programs on two interpreters and compares what they do.

    fuzz/differential.py OLD NEW [--count N] [--seed S] [--out DIR] [--jobs J] [--timeout T]

OLD and NEW are two cellisp executables (say the tree-walking evaluator and its replacement). Program I of seed S is
always the same text, so a run is repeatable. Each program runs on both (standard input /dev/null, T seconds
each); their standard output bytes and exit statuses must be equal. For a mismatch the program, a shrunk program
that still mismatches, and both outcomes of each go to DIR (default fuzz/differential-out) and one line is printed;
a program that times out in both is only counted. The last line is `N passed, M failed`; the exit status is 1 when
any program failed. `--show I` prints program I of the seed and exits. `--shrink FILE` shrinks the program in FILE.

The programs are small and aimed at what a compiler of function bodies gets wrong: names shadowed at every level,
call names that are also parameters or body defines, defines in bodies before and after uses, closures made in
bodies, eval of code naming locals, tail and non-tail recursion, and every kind of failure, with spy throughout so
that evaluation order and partial output are compared too.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# ----------------------------------------------------------------------------------------------------------------
# Program trees: a list is a call or data list, a str an atom, a Str a string literal.


class Str(str):
    pass


def render(node):
    if isinstance(node, Str):
        return '"' + str(node) + '"'
    if isinstance(node, str):
        return node
    if len(node) == 2 and node[0] == "quote":
        return "'" + render(node[1])
    return "(" + " ".join(render(n) for n in node) + ")"


def render_program(forms):
    return "\n".join(render(f) for f in forms) + "\n"


def parse(text):
    """Reads a program as the interpreter does (well enough for shrinking): atoms, strings, lists, quote marks."""
    pos, n = 0, len(text)

    def skip():
        nonlocal pos
        while pos < n and text[pos] in " \t\r\n":
            pos += 1

    def element():
        nonlocal pos
        skip()
        c = text[pos]
        if c == "(":
            pos += 1
            items = []
            while True:
                skip()
                if pos >= n:
                    raise ValueError("Missing )")
                if text[pos] == ")":
                    pos += 1
                    return items
                items.append(element())
        if c == "'":
            pos += 1
            return ["quote", element()]
        if c == '"':
            end = text.find('"', pos + 1)
            end = n if end < 0 else end
            s = Str(text[pos + 1:end])
            pos = end + 1
            return s
        start = pos
        while pos < n and text[pos] not in " \t\r\n()\0":
            pos += 1
        return text[start:pos]

    forms = []
    while True:
        skip()
        if pos >= n or text[pos] == ")":
            return forms
        forms.append(element())


# ----------------------------------------------------------------------------------------------------------------
# The generator. Kinds: "int", "list" (of ints), "str", ("fn", number of parameters, kind of result, names its body
# calls) for a function the generator may call by its name, or "fnval" for a function it must not call by name. A
# function called by name sees that name as itself, so calling it by a name its body calls would never end: the
# generator calls a function by a name only if its body does not call that name, and so every program terminates.

GLOBALS = ["x", "y", "n", "f", "g", "h"]
PARAMS = ["x", "y", "n", "a", "f", "g", "b"]
FNAMES = ["f", "g", "h", "k", "x"]
LOCALS = ["s", "t", "x", "n", "a", "f"]
BUILTIN_ARITY = {"+": [2], "-": [1, 2], "*": [2], "/": [2], ">": [2], "<": [2], ">=": [2], "<=": [2], "!=": [2],
                 "=": [2], "cons": [2], "car": [1], "cdr": [1], "null?": [1], "spy": [1], "eval": [1], "if": [3]}


def is_fn(kind):
    return isinstance(kind, tuple)


def fn_kind(arity, ret, calls):
    return ("fn", arity, ret, frozenset(calls))


class Generator:
    def __init__(self, rng):
        self.rng = rng
        r = rng.random()
        # A share of programs is meant to be well formed; the rest get malformed nodes now and then.
        self.bad = 0.0 if r < 0.45 else (0.015 if r < 0.8 else 0.05)
        self.calls = []  # for each lambda being generated, the names its body calls
        self.last_calls = set()

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, seq):
        return self.rng.choice(seq)

    def weighted(self, options):
        total = sum(w for w, _ in options)
        r = self.rng.random() * total
        for w, f in options:
            r -= w
            if r < 0:
                return f()
        return options[-1][1]()

    def names(self, env, pred):
        return [k for k, v in env.items() if pred(v)]

    # --- literals --------------------------------------------------------------------------------------------
    def int_literal(self):
        if self.chance(0.06):
            return self.pick(["2147483647", "2147483648", "4294967297", "65536", "99999999999", "007", "12abc"])
        return str(self.rng.randint(0, 9) if self.chance(0.8) else self.rng.randint(10, 300))

    def str_literal(self):
        return Str(self.pick(["a", "hi there", "x", "two words", "s\nt", "f", "", "(x)"]))

    # --- expressions of a kind ---------------------------------------------------------------------------------
    def expr(self, kind, env, d):
        if self.bad and self.chance(self.bad):
            return self.malformed(env, d)
        if d > 0 and self.chance(0.08):
            return ["spy", self.expr(kind, env, d - 1)]
        if is_fn(kind):
            return self.fn_expr(kind, env, d)
        return {"int": self.int_expr, "list": self.list_expr, "str": self.str_expr}[kind](env, d)

    def any_kind(self):
        return self.weighted([(6, lambda: "int"), (2, lambda: "list"), (1, lambda: "str"),
                              (1, lambda: ("fn", self.rng.randint(0, 2), "int"))])

    def var(self, env, kind):
        vs = self.names(env, lambda v: v == kind)
        return self.pick(vs) if vs else None

    def calls_to(self, env, ret):
        return [k for k, v in env.items() if is_fn(v) and v[2] == ret]

    def call(self, name, fkind, env, d):
        for c in self.calls:
            c.add(name)
        args = [self.expr("int", env, d - 1) for _ in range(fkind[1])]
        if self.chance(0.03):
            args = args[:-1] if args and self.chance(0.5) else args + [["spy", self.int_literal()]]
        return [name] + args

    def int_expr(self, env, d):
        leaf = [(3, self.int_literal)]
        v = self.var(env, "int")
        if v:
            leaf.append((6, lambda: v))
        fv = self.var(env, "fnval")
        if fv:  # a call name that is also a parameter or a body define: the function, not a number
            leaf.append((0.15, lambda: fv))
        if d <= 0:
            return self.weighted(leaf)
        e = lambda: self.expr("int", env, d - 1)
        opts = leaf + [
            (4, lambda: [self.pick(["+", "-", "*"]), e(), e()]),
            (1, lambda: ["/", e(), self.pick(["1", "2", "3", "7"]) if self.chance(0.85) else e()]),
            (1, lambda: ["-", e()]),
            (2, lambda: [self.pick([">", "<", ">=", "<=", "!=", "="]), e(), e()]),
            (3, lambda: ["if", e(), e(), e()]),
            (2, lambda: ["cond"] + [[e(), e()] for _ in range(self.rng.randint(0, 2))]
                + [["1", e()] + ([e()] if self.chance(0.2) else [])]),
            (1, lambda: ["car", self.expr("list", env, d - 1)]),
            (1, lambda: ["null?", self.expr("list", env, d - 1)]),
            (2, lambda: self.eval_expr(env, d)),
            (2, lambda: self.immediate_call(env, d)),
        ]
        fs = self.calls_to(env, "int")
        if fs:
            opts.append((6, lambda: (lambda f: self.call(f, env[f], env, d))(self.pick(fs))))
        makers = [k for k, v in env.items() if is_fn(v) and is_fn(v[2]) and v[2][2] == "int"]
        if makers:
            def curried():
                m = self.pick(makers)
                return [self.call(m, env[m], env, d)] + [e() for _ in range(env[m][2][1])]
            opts.append((3, curried))
        return self.weighted(opts)

    def eval_expr(self, env, d):
        ints = self.names(env, lambda v: v == "int")
        opts = [(2, lambda: ["eval", ["quote", self.expr("int", env, d - 1)]]),
                (1, lambda: ["eval", ["list", ["quote", self.pick(["+", "*", "-"])],
                                      self.expr("int", env, d - 1), self.int_literal()]])]
        if ints:
            opts.append((2, lambda: ["eval", ["quote", self.pick(ints)]]))
            opts.append((2, lambda: ["eval", ["list", ["quote", "+"], ["quote", self.pick(ints)], "1"]]))
        return self.weighted(opts)

    def immediate_call(self, env, d):
        params = self.params(self.rng.randint(0, 2))
        lam = self.lambda_expr(env, d - 1, params, None, "int")
        return [lam] + [self.expr("int", env, d - 1) for _ in params]

    def list_expr(self, env, d):
        leaf = [(2, lambda: ["quote", [self.int_literal() for _ in range(self.rng.randint(1, 3))]]),
                (1, lambda: "()" if self.chance(0.5) else ["quote", []])]
        v = self.var(env, "list")
        if v:
            leaf.append((4, lambda: v))
        if d <= 0:
            return self.weighted(leaf)
        opts = leaf + [
            (3, lambda: ["list"] + [self.expr("int", env, d - 1) for _ in range(self.rng.randint(1, 3))]),
            (2, lambda: ["cons", self.expr("int", env, d - 1), self.expr("list", env, d - 1)]),
            (1, lambda: ["cdr", self.expr("list", env, d - 1)]),
            (1, lambda: ["if", self.expr("int", env, d - 1), self.expr("list", env, d - 1),
                         self.expr("list", env, d - 1)]),
        ]
        fs = self.calls_to(env, "list")
        if fs:
            opts.append((4, lambda: (lambda f: self.call(f, env[f], env, d))(self.pick(fs))))
        return self.weighted(opts)

    def str_expr(self, env, d):
        v = self.var(env, "str")
        if v and self.chance(0.5):
            return v
        return self.str_literal()

    def fn_expr(self, kind, env, d):
        opts = [(3, lambda: self.lambda_expr(env, d - 1, self.params(kind[1]), None, kind[2]))]
        vs = [k for k, v in env.items() if is_fn(v) and v[1] == kind[1] and v[2] == kind[2]]
        if vs:
            opts.append((4, lambda: self.pick(vs)))
        ints = self.names(env, lambda v: v == "int")
        if ints and kind[2] == "int":
            def evaluated():
                ps = self.params(kind[1])
                return ["eval", ["quote", ["lambda", ps, ["+", self.pick(ints + ps) if ps else self.pick(ints),
                                                           self.int_literal()]]]]
            opts.append((2, evaluated))
        makers = [k for k, v in env.items() if is_fn(v) and v[2] == kind]
        if makers and d > 0:
            opts.append((3, lambda: (lambda m: self.call(m, env[m], env, d))(self.pick(makers))))
        return self.weighted(opts)

    # --- functions -----------------------------------------------------------------------------------------------
    def params(self, count):
        ps = []
        for _ in range(count):
            choices = [p for p in PARAMS if p not in ps] or PARAMS
            ps.append(self.pick(PARAMS) if self.chance(0.05) else self.pick(choices))
        return ps

    def lambda_expr(self, env, d, params, self_name, ret):
        self.last_calls = set()
        if self.bad and self.chance(self.bad * 2):
            return self.pick([["lambda", self.pick(params) if params else "x", "1"], ["lambda", params],
                              ["lambda", params + ["1"], "1"], ["lambda", params + [Str("p")], "2"]])
        inner = dict(env)
        for p in params:
            inner[p] = "int"
        if self_name is not None:
            inner[self_name] = "fnval"
        self.calls.append(set())
        node = ["lambda", params] + self.body(inner, max(d, 1), ret, params, self_name)
        self.last_calls = self.calls.pop()
        return node

    def bind_fn(self, env, name, arity, ret):
        """Binds name to the function lambda_expr made last, callable unless its body calls that name."""
        env[name] = "fnval" if name in self.last_calls else fn_kind(arity, ret, self.last_calls)

    def body(self, env, d, ret, params, self_name):
        env = dict(env)
        forms = []
        for _ in range(self.rng.randint(0, 3)):
            forms.append(self.weighted([(5, lambda: self.body_define(env, d)),
                                        (3, lambda: ["spy", self.expr("int", env, d - 1)]),
                                        (1, lambda: self.expr(self.any_kind(), env, d - 1)),
                                        (1, lambda: ["spy", self.pick(self.names(env, lambda v: v == "fnval")
                                                                        or ["()"])])]))
        ints = [p for p in params if env.get(p) == "int"]
        if ints and self.chance(0.15):  # a malformed form that only some calls reach
            test = [self.pick(["<", ">", "="]), self.pick(ints), self.int_literal()]
            bad = self.malformed(env, 1)
            forms.insert(self.rng.randint(0, len(forms)), ["if", test, ["spy", self.pick(ints)], bad]
                         if self.chance(0.7) else ["cond", [test, bad], ["1", self.pick(ints)]])
        if self_name in params and self.chance(0.5):  # the call name hides the parameter: show which one is seen
            forms.insert(self.rng.randint(0, len(forms)), ["spy", self_name])
        if self.chance(0.02):  # a body of defines only
            forms.append(["define", self.pick(LOCALS), self.int_literal()])
            return forms
        last = self.expr(ret, env, d)
        if self.chance(0.1):  # a body define after the result expression
            forms += [last, self.body_define(env, d)]
        else:
            forms.append(last)
        return forms

    def body_define(self, env, d):
        if self.bad and self.chance(self.bad * 2):
            return self.malformed_define(env)
        name = self.pick(LOCALS + [k for k in env if k in PARAMS or k in FNAMES])
        if self.chance(0.3):
            ret = "int" if self.chance(0.8) else "list"
            value = self.lambda_expr(env, d - 1, self.params(self.rng.randint(0, 2)), name, ret)
            self.bind_fn(env, name, len(value[1]) if isinstance(value[1], list) else 0, ret)
            return ["define", name, value]
        elif env.get(name) == "int" and self.chance(0.5):
            value, kind = [self.pick(["+", "*", "-"]), name, self.expr("int", env, d - 1)], "int"
        else:
            kind = self.pick(["int", "int", "int", "list"])
            value = self.expr(kind, env, d - 1)
        env[name] = kind
        return ["define", name, value]

    # --- malformations -------------------------------------------------------------------------------------------
    def malformed_define(self, env):
        return self.pick([["define", "q", ["spy", "1"], "2"], ["define", "q"], ["define"],
                          ["define", "5", ["spy", "3"]], ["define", "car", "1"],
                          ["define", ["spy", "x"], "1"], ["define", Str("s"), "1"]])

    def malformed(self, env, d):
        spy = lambda: ["spy", self.int_literal()]
        ints = self.names(env, lambda v: v == "int")
        fns = [k for k, v in env.items() if is_fn(v)]
        opts = [
            (4, lambda: (lambda b: [b] + [spy() for _ in range(self.pick(
                [c for c in range(4) if c not in BUILTIN_ARITY[b]]))])(self.pick(sorted(BUILTIN_ARITY)))),
            (3, lambda: self.pick([["+", Str("s"), spy()], ["car", spy()], ["cdr", "()"], ["null?", spy()],
                                   ["<", ["quote", ["1"]], spy()], ["if", Str("s"), "1", "2"],
                                   ["cond", [["list", "1"], "1"]], ["-", Str("s")], ["*", spy(), ["lambda", [], "1"]],
                                   ["=", ["quote", "x"], "1"], ["car", ["cdr", ["list", spy()]]]])),
            (2, lambda: ["/", spy(), self.pick(["0", ["-", "1", "1"]])]),
            (2, lambda: self.pick(["zz", ["zz", spy()], ["eval", ["quote", "zz"]]])),
            (2, lambda: self.pick([[self.pick(ints) if ints else "1", spy()], [["car", ["list", "1"]], "2"],
                                   [["quote", "car"], spy()], [["list", "1"]]])),
            (2, lambda: self.pick([["5", spy()], [Str("s"), "1"], ["()", "1"], ["spy", ["define", "x", "1"]], "car",
                                   ["if", "1", ["define", "x", "1"], "2"], ["eval", ["quote", ["define", "x", "1"]]],
                                   ["define", "x", "1"], ["eval", ["quote", "+"]]])),
            (2, lambda: self.pick([["quote"], ["cond", spy()], ["cond", ["0", "1"], "7"], ["cond", ["1", "2"], "7"],
                                   ["eval", ["cons", ["quote", "+"], ["cons", spy(), "2"]]],
                                   ["eval", ["cons", ["quote", "car"], "5"]],
                                   ["eval", ["list", ["quote", "lambda"], ["cons", ["quote", "a"], ["quote", "b"]],
                                             ["quote", "a"]]]])),
            (1, lambda: [["lambda", ["1"], "1"], spy()]),
            (1, lambda: self.pick([["lambda", "x", "1"], ["lambda", ["x"]], ["cond"], ["cond", [spy()]]])),
            (1, lambda: ["eval", ["quote", self.malformed(env, 0)]]),
        ]
        if fns:
            def wrong_count():
                f = self.pick(fns)
                n = env[f][1]
                return [f] + [spy() for _ in range(self.pick([c for c in range(4) if c != n]))]
            opts.append((3, wrong_count))
        return self.weighted(opts)

    # --- recursion ---------------------------------------------------------------------------------------------
    def recursion(self, env):
        """A recursive function, defined and called; its names collide with the globals on purpose."""
        F = self.pick(FNAMES[:4])
        P, A = self.rng.sample([p for p in PARAMS if p != F], 2)
        deep = self.rng.randint(0, 3000) if self.chance(0.7) else self.rng.randint(0, 12)
        t = self.rng.randint(0, 8)
        inner = dict(env, **{P: "int", F: "fnval"})  # inside, F is the function itself
        if t in (1, 2, 6, 7):
            inner[A] = "int"
        base = self.expr("int", inner, 1) if self.chance(0.5) else "0"
        step = self.pick(["1", P, ["spy", P] if deep < 15 else P])
        if t == 0:
            fn = ["lambda", [P], ["if", ["<=", P, "0"], base, ["+", step, [F, ["-", P, "1"]]]]]
            call = [F, str(deep)]
        elif t == 1:
            fn = ["lambda", [P, A], ["if", ["=", P, "0"], A, [F, ["-", P, "1"], ["+", A, step]]]]
            call = [F, str(deep), self.int_literal()]
        elif t == 2:
            fn = ["lambda", [P, A], ["cond", [["=", P, "0"], A], ["1", [F, ["-", P, "1"], ["+", A, "1"]]]]]
            call = [F, str(deep), "0"]
        elif t == 3:
            fn = ["lambda", [P], ["if", ["=", P, "0"], base, ["eval", ["list", ["quote", F], ["-", P, "1"]]]]]
            call = [F, str(deep)]
        elif t == 4:
            fn = ["lambda", [P], ["define", A, ["-", P, "1"]], ["if", ["<", A, "0"], P, [F, A]]]
            call = [F, str(deep)]
        elif t == 5:
            fn = ["lambda", [P], ["define", F, ["lambda", [A], ["*", A, "2"]]], [F, P]]
            call = [F, self.int_literal()]
        elif t == 6:
            fn = ["lambda", [P, A], ["if", ["=", P, "0"], A, [F, ["-", P, "1"], ["cons", P, A]]]]
            call = [self.pick(["car", "cdr"]), [F, str(min(deep, 200)), "()"]]
        elif t == 7:
            fn = ["lambda", [P, A], ["if", ["=", P, "0"], [A, "1"],
                                     [F, ["-", P, "1"], ["lambda", ["z"], ["+", "z", P]]]]]
            call = [F, str(min(deep, 500)), ["lambda", ["z"], "z"]]
        else:
            fn = ["lambda", [P], ["define", "r", ["if", ["=", P, "0"], ["spy", base], [F, ["-", P, "1"]]]],
                  ["+", "r", "1"]]
            call = [F, str(min(deep, 1000))]
        forms = [["define", F, fn]]
        env[F] = "fnval"  # other arguments might never end it
        if self.chance(0.2):
            alias = self.pick([g for g in FNAMES if g != F])
            forms.append(["define", alias, F])
            env[alias] = "fnval"
            call = [alias if c == F else c for c in call]
        forms.append(call if self.chance(0.7) else ["spy", call])
        return forms

    # --- programs ------------------------------------------------------------------------------------------------
    def top_define_fn(self, env):
        name = self.pick(FNAMES)
        ret = self.weighted([(7, lambda: "int"), (2, lambda: ("fn", self.rng.randint(0, 2), "int")),
                             (1, lambda: "list")])
        params = self.params(self.rng.randint(0, 3))
        form = ["define", name, self.lambda_expr(env, 3, params, name, ret)]
        self.bind_fn(env, name, len(params), ret)
        return [form]

    def top_form(self, env):
        def define_int():
            name = self.pick(GLOBALS)
            kind = "int" if self.chance(0.85) else self.pick(["list", "str"])
            if env.get(name) == "int" and kind == "int" and self.chance(0.4):
                value = ["+", name, self.int_literal()]
            else:
                value = self.expr(kind, env, 2)
            env[name] = kind
            return [["define", name, value]]

        def alias():
            fs = [k for k, v in env.items() if is_fn(v) or v == "fnval"]
            if not fs:
                return define_int()
            f, g = self.pick(fs), self.pick(FNAMES)
            env[g] = env[f] if is_fn(env[f]) and g not in env[f][3] else "fnval"
            return [["define", g, f]]

        return self.weighted([
            (4, define_int),
            (6, lambda: self.top_define_fn(env)),
            (1, alias),
            (2, lambda: self.recursion(env)),
            (3, lambda: [["spy", self.expr(self.any_kind(), env, 3)]]),
            (self.bad * 15, lambda: [self.malformed_define(env)]),
        ])

    def program(self):
        env = {}
        forms = []
        for _ in range(self.rng.randint(1, 5)):
            forms += self.top_form(env)
        kind = self.weighted([(7, lambda: "int"), (1, lambda: "list"), (1, lambda: "str"),
                              (1, lambda: ("fn", self.rng.randint(0, 2), "int"))])
        forms.append(self.expr(kind, env, 3))
        return forms


def generate(seed, index):
    return Generator(random.Random(f"{seed}:{index}")).program()


# ----------------------------------------------------------------------------------------------------------------
# Running and comparing.

TIMEOUT = "timeout"


class Runner:
    def __init__(self, old, new, timeout):
        self.old, self.new, self.timeout = old, new, timeout
        self.dir = tempfile.mkdtemp(prefix="cellisp-diff-")
        self.local = threading.local()
        self.counter = 0
        self.lock = threading.Lock()

    def path(self):
        if not hasattr(self.local, "path"):
            with self.lock:
                self.counter += 1
                self.local.path = os.path.join(self.dir, f"p{self.counter}.lsp")
        return self.local.path

    def run1(self, exe, path, timeout):
        try:
            r = subprocess.run([exe, path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=timeout)
            return r.returncode, r.stdout
        except subprocess.TimeoutExpired as e:
            return TIMEOUT, e.stdout or b""

    def run(self, text, timeout=None):
        path = self.path()
        with open(path, "w", encoding="latin-1", newline="") as f:
            f.write(text)
        timeout = timeout or self.timeout
        return self.run1(self.old, path, timeout), self.run1(self.new, path, timeout)


def verdict(old, new):
    """None when both agree, "timeout" when both time out, else a short description of the difference."""
    if old[0] == TIMEOUT and new[0] == TIMEOUT:
        return TIMEOUT
    if old[0] == TIMEOUT or new[0] == TIMEOUT:
        return "only " + ("OLD" if old[0] == TIMEOUT else "NEW") + " timed out"
    if old == new:
        return None
    if old[0] != new[0]:
        return f"status {old[0]} vs {new[0]}"
    a, b = old[1].split(b"\n"), new[1].split(b"\n")
    line = next(i for i in range(max(len(a), len(b))) if i >= len(a) or i >= len(b) or a[i] != b[i])
    return f"stdout differs at line {line + 1}"


def shape(v):
    return v.split(" ")[0] if v else v


def subtrees(forms):
    """Paths to every list node, outermost first."""
    out = []

    def walk(node, path):
        if isinstance(node, list) and not isinstance(node, Str):
            out.append(path)
            for i, child in enumerate(node):
                walk(child, path + (i,))
    for i, f in enumerate(forms):
        walk(f, (i,))
    return out


def get(forms, path):
    node = forms
    for i in path:
        node = node[i]
    return node


def replaced(forms, path, value):
    def rec(node, rest):
        if not rest:
            return value
        copy = list(node)
        copy[rest[0]] = rec(node[rest[0]], rest[1:])
        return copy
    return rec(forms, path)


def shrink(runner, forms, budget):
    """Greedily drops top-level forms and subexpressions while the programs still mismatch in the same way."""
    want = shape(verdict(*runner.run(render_program(forms))))
    runs = 0

    def still(candidate):
        nonlocal runs
        runs += 1
        # A shorter timeout: a candidate that loops or recurses without end is of no use, and costs seconds.
        return shape(verdict(*runner.run(render_program(candidate), min(runner.timeout, 1.0)))) == want

    size = lambda fs: len(render_program(fs))
    progress, i = True, 0  # i: the list node the pass is at, in preorder; it stays there after a success
    while runs < budget:
        paths = subtrees(forms)
        if i == 0:
            if not progress:
                break
            progress = False
            for j in reversed(range(len(forms))):
                if len(forms) > 1 and runs < budget and still(forms[:j] + forms[j + 1:]):
                    forms, progress = forms[:j] + forms[j + 1:], True
            paths = subtrees(forms)
        if i >= len(paths):
            i = 0
            continue
        node = get(forms, paths[i])
        candidates = [c for c in node if c != node] + ["0"] + [node[:j] + node[j + 1:] for j in range(len(node))]
        for c in candidates:
            candidate = replaced(forms, paths[i], c)
            if runs < budget and size(candidate) < size(forms) and still(candidate):
                forms, progress = candidate, True
                break
        else:
            i += 1
    return forms


def describe(outcome):
    status, out = outcome
    return f"status {status}\n" + out.decode("latin-1")


def record(out_dir, name, forms, old, new, shrunk, sold, snew):
    os.makedirs(out_dir, exist_ok=True)
    base = os.path.join(out_dir, name)
    with open(base + ".lsp", "w", encoding="latin-1", newline="") as f:
        f.write(render_program(forms))
    with open(base + ".min.lsp", "w", encoding="latin-1", newline="") as f:
        f.write(render_program(shrunk))
    with open(base + ".txt", "w", encoding="latin-1", newline="") as f:
        f.write(f"== shrunk program\n{render_program(shrunk)}== OLD\n{describe(sold)}\n== NEW\n{describe(snew)}\n"
                f"== program\n{render_program(forms)}== OLD\n{describe(old)}\n== NEW\n{describe(new)}\n")
    return base


CLASSES = {0: "success", 2: "resources", 3: "unknown name", 4: "unbalanced", 5: "argument count", 6: "wrong kind",
           7: "division by zero", 8: "structure", 9: "syntax", TIMEOUT: "timeout"}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--seed", default="1")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "differential-out"))
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--timeout", type=float, default=5.0)
    ap.add_argument("--shrink-runs", type=int, default=400, help="most runs spent shrinking one program")
    ap.add_argument("--shrink-max", type=int, default=20, help="how many mismatches to shrink; the rest are kept whole")
    ap.add_argument("--show", type=int, metavar="I", help="print program I of the seed and exit")
    ap.add_argument("--shrink", metavar="FILE", help="shrink the program in FILE and print it")
    args = ap.parse_args()

    if args.show is not None:
        sys.stdout.write(render_program(generate(args.seed, args.show)))
        return 0
    for exe in (args.old, args.new):
        if not os.access(exe, os.X_OK):
            ap.error(f"{exe} is not an executable")
    runner = Runner(os.path.abspath(args.old), os.path.abspath(args.new), args.timeout)
    try:
        return run(args, runner)
    finally:
        shutil.rmtree(runner.dir, ignore_errors=True)


def run(args, runner):
    if args.shrink:
        with open(args.shrink, encoding="latin-1") as f:
            forms = parse(f.read())
        if not verdict(*runner.run(render_program(forms))):
            print("no mismatch")
            return 0
        sys.stdout.write(render_program(shrink(runner, forms, args.shrink_runs)))
        return 1

    def one(i):
        forms = generate(args.seed, i)
        old, new = runner.run(render_program(forms))
        return i, forms, old, new

    start = time.monotonic()
    passed = failed = timeouts = 0
    classes = {}
    failures = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for i, forms, old, new in pool.map(one, range(args.count)):
            classes[old[0]] = classes.get(old[0], 0) + 1
            v = verdict(old, new)
            if v is None:
                passed += 1
            elif v == TIMEOUT:
                timeouts += 1
                print(f"timeout in both: program {i} of seed {args.seed} (--show {i})")
            else:
                failures.append((i, forms, old, new, v))
        # Shrink the failures in parallel too; the first few only, since many are often one fault.
        def shrink_one(item):
            n, (i, forms, old, new, v) = item
            shrunk = shrink(runner, forms, args.shrink_runs) if n < args.shrink_max else forms
            sold, snew = runner.run(render_program(shrunk))
            base = record(args.out, f"{args.seed}-{i}", forms, old, new, shrunk, sold, snew)
            return f"FAIL program {i} of seed {args.seed}: {v} (OLD {old[0]}, NEW {new[0]}); " \
                   f"{len(render_program(shrunk))} bytes{' shrunk' if shrunk != forms else ''}: {base}.min.lsp"
        for line in pool.map(shrink_one, enumerate(failures)):
            print(line)
            failed += 1
    elapsed = time.monotonic() - start
    total = sum(classes.values()) or 1
    print("OLD outcomes: " + ", ".join(f"{CLASSES.get(k, k)} {c} ({100 * c / total:.1f}%)"
                                       for k, c in sorted(classes.items(), key=lambda kc: -kc[1])))
    print(f"{args.count} programs in {elapsed:.1f} s ({args.count / elapsed:.0f} a second)")
    if timeouts:
        print(f"{timeouts} timed out in both")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
