#!/usr/bin/env python3
"""Expected requests of walking, from a model of its rules in numpy.

Each scenario is a list of steps (clock, input, update); the model plays
them and writes the calls walking makes of its neighbours, in order:
  dir ux uy distance forward strafe send   (direction request)
  point x y plane                          (point request)
  place x y                                (direct placement)
  turn rate | stop | face x y | cam mode on | turnfollow | marker x y

The doubles of the test: the ground pick maps the screen point (sx, sy) to
the world point (1000 sx, 1000 sy) on plane 0 and hits nothing for sx >= 5;
the OS key of an action is the action plus 1000. The scenarios run in
order on one walk state, each starting as `begin` says.

  python3 gen_walk_cases.py out.inc
"""
import math
import sys

import numpy as np

INF = math.inf
TURN_SPEED = 2.0943952
HALF_PI = 1.5707963705062866
MIN_LEN_SQ = 1e-12


def norm(v):
    v = np.asarray(v, dtype=np.float64)
    n2 = float(v @ v)
    if not (n2 >= MIN_LEN_SQ) or not math.isfinite(n2):
        return np.zeros(2)
    return v / math.sqrt(n2)


def is_zero(v):
    return float(v[0] * v[0] + v[1] * v[1]) < MIN_LEN_SQ


class Model:
    def __init__(self):
        self.log = []
        self.now = 1000
        self.pos = np.array([0.0, 0.0])
        self.facing = np.array([0.0, 1.0])
        self.look = np.array([0.0, 1.0, -0.5])
        self.hold = False
        self.busy = False
        self.offset = 0.0
        self.keys_down = set()
        # the walk state, zeroed
        self.player = 0
        self.flags = 0
        self.auto = self.fwd = self.back = self.sl = self.sr = self.tl = self.tr = 0
        self.ks = [0] * 7
        self.ks_time = [0] * 7
        self.buttons = 0
        self.cursor = np.zeros(2)
        self.follow_start = 0
        self.following = 0
        self.steer = np.zeros(2)
        self.steering = 0
        self.steer_time = 0
        self.about = 0
        self.about_time = 0
        self.kb_active = 0
        self.turn_time = 0.0
        self.turn = 0.0
        self.send_time = 0
        self.last_f = self.last_s = 0
        self.last_turn = 0.0
        self.last_req = (0.0, 0.0, 0)

    def out(self, *words):
        self.log.append(' '.join(str(w) for w in words))

    def cam(self, mode, on):
        self.out('cam', mode, 1 if on else 0)

    def camera_look(self):
        return norm(self.look[:2])

    def face(self, v):
        self.facing = np.array(v, dtype=np.float64)
        self.out('face', '%.6f' % v[0], '%.6f' % v[1])

    def face_camera(self):
        v = self.camera_look()
        if not is_zero(v):
            self.face(v)

    def expire(self):
        if self.flags & 1:
            for i in range(7):
                if self.ks[i] and self.now - self.ks_time[i] >= 200:
                    self.ks[i] = 0

    def nz(self):
        return self.now if self.now else 1

    def clear_state(self):
        self.auto = self.fwd = self.back = self.sl = self.sr = self.tl = self.tr = 0
        self.ks = [0] * 7
        self.about = self.about_time = 0
        if self.kb_active:
            self.cam(4, False)
            self.kb_active = 0
        self.cursor = np.zeros(2)
        self.buttons = 0
        self.follow_start = 0
        if self.following:
            self.cam(6, False)
            self.following = 0
        self.steer = np.zeros(2)
        self.steer_time = 0
        if self.steering:
            self.cam(3, False)
            self.steering = 0

    def about_face(self):
        if self.ks[2]:
            self.ks[2] = 0
        if self.buttons & 7:
            return
        self.about = 1
        self.about_time = self.nz()

    def set_turn(self, rate):
        if rate != self.turn:
            self.turn = rate
            self.out('turn', '%.6f' % rate)

    def send_stop(self):
        self.last_req = (INF, INF, 0)
        self.out('stop')

    def send_dir(self, direction, dist, f, s, send):
        u = norm(direction)
        if is_zero(u):
            return False
        t = self.pos + u * dist
        if t[0] == self.last_req[0] and t[1] == self.last_req[1] and self.last_req[2] == -1:
            return False
        if send:
            self.last_req = (t[0], t[1], -1)
        self.out('dir', '%.6f' % u[0], '%.6f' % u[1], '%g' % dist, f, s, send)
        return True

    def send_point(self, p):
        if (p[0], p[1], p[2]) == self.last_req:
            return
        self.last_req = (p[0], p[1], p[2])
        self.out('point', '%g' % p[0], '%g' % p[1], p[2])

    @staticmethod
    def pick(sx, sy):
        if sx >= 5:
            return None
        return (1000.0 * sx, 1000.0 * sy, 0)

    def end_following(self):
        self.following = 0
        self.face_camera()
        self.cam(6, False)
        self.send_stop()

    # ---- entry points ----
    def enable(self, player):
        self.clear_state()
        self.player = player

    def disable(self):
        self.clear_state()
        self.flags = 0
        self.player = 0

    def double_tap(self, on):
        if on:
            self.flags |= 1
        else:
            self.flags &= ~1
            self.ks = [0] * 7

    def press(self, a):
        self.expire()
        tap = self.flags & 1
        if a == 145:
            self.sl, self.sr = 1, 0
        elif a == 146:
            self.sr, self.sl = 1, 0
        elif a == 162:
            self.tl, self.tr = 1, 0
        elif a == 163:
            self.tr, self.tl = 1, 0
        elif a == 173:
            if not tap:
                self.fwd, self.auto = 1, 0
            elif not self.ks[1]:
                self.ks[1], self.ks_time[1] = 1, self.now
                self.fwd, self.auto = 1, 0
            else:
                self.ks[1] = 0
                self.auto, self.fwd = 1, 0
            self.back = 0
        elif a == 172:
            if not tap:
                self.back, self.auto, self.fwd = 1, 0, 0
            elif not self.ks[2]:
                self.ks[2], self.ks_time[2] = 1, self.now
                self.back, self.auto, self.fwd = 1, 0, 0
            else:
                self.about_face()
        elif a == 177:
            self.about_face()
        elif a == 183:
            self.back = self.fwd = 0
            self.auto = 0 if self.auto else 1
        else:
            return
        self.flags &= ~2

    def release(self, a):
        down = lambda b: 1 if b in self.keys_down else 0
        if a == 173:
            self.fwd, self.back = 0, down(172)
        elif a == 172:
            self.back, self.fwd = 0, down(173)
        elif a == 162:
            self.tl, self.tr = 0, down(163)
        elif a == 163:
            self.tr, self.tl = 0, down(162)
        elif a == 145:
            self.sl, self.sr = 0, down(146)
        elif a == 146:
            self.sr, self.sl = 0, down(145)

    def keyboard(self, dt):
        susp = bool(self.flags & 2)
        strafe_turn = bool(self.buttons & 4) and not self.hold
        F = 1 if (self.auto or self.fwd or (self.buttons & 5) == 5) else 0
        if self.back:
            F -= 1
        S = self.sr - self.sl
        if strafe_turn:
            S += self.tr - self.tl
        N = 0.0
        if not strafe_turn:
            busy = F == 0 and S == 0 and (self.offset != 0 or self.busy)
            if not busy:
                N = float(self.tl - self.tr)
        if F == 0 and S == 0 and N == 0 and self.last_f == 0 and self.last_s == 0 and self.last_turn == 0:
            return None
        if N != 0 and self.last_turn == 0:
            self.out('turnfollow')
        moving = 1 if (F or S or N) else 0
        facing = self.facing.copy()
        if not susp and (F or S) and not self.kb_active and not self.hold:
            v = self.camera_look()
            if not is_zero(v):
                facing = v
                self.face(v)
        if N == 0:
            self.turn_time = 0.0
        elif F == 0 and S == 0:
            self.turn_time = INF
        else:
            T = self.turn_time
            N *= 0.425 if T < 0.5 else 0.565 if T < 0.75 else 0.752 if T < 1.0 else 1.0
            # the turn time is a float: sums of 0.1 s cross 1 s as the client's do
            self.turn_time = float(np.float32(self.turn_time) + np.float32(dt))
        if not susp and N != 0 and not is_zero(facing):
            ang = math.atan2(facing[1], facing[0]) + N * dt * TURN_SPEED
            facing = np.array([math.cos(ang), math.sin(ang)])
            self.face(facing)
        fwd = facing * F
        side = np.array([facing[1], -facing[0]]) * S
        if F == 0:
            move = side
        elif S == 0:
            move = fwd
        elif F > 0:
            move = norm(2 * fwd + side)
        else:
            move = norm(fwd + side)
        turn_changed = not susp and N != self.turn
        sent = False
        if not susp:
            new = F != self.last_f or S != self.last_s or (self.last_turn != 0 and N == 0)
            if new:
                if turn_changed:
                    self.set_turn(N)
                if F == 0 and S == 0:
                    self.send_stop()
                    sent = True
                else:
                    sent = self.send_dir(move, 768, F, S, 1)
            elif F == 0 and S == 0:
                if turn_changed:
                    self.set_turn(N)
            elif moving:
                if turn_changed:
                    sent = self.send_dir(move, 768, F, S, 1)
                else:
                    d = np.array(self.last_req[:2]) - self.pos
                    if float(d @ d) < 65536:
                        sent = self.send_dir(move, 768, F, S, 1)
                    else:
                        since = self.now - self.send_time
                        diff = move - norm(d)
                        diff = float(diff @ diff)
                        if (250 <= since < 500 and diff >= 0.268) or (since >= 500 and diff >= 0.0003):
                            sent = self.send_dir(move, 768, F, S, 1)
        if not susp and (F or S) and not sent and self.now - self.send_time >= 50:
            d = norm(np.array(self.last_req[:2]) - self.pos)
            diff = move - d
            if float(diff @ diff) >= 0.0003:
                self.send_dir(move, 768, F, S, 0)
        if turn_changed or sent:
            self.send_time = self.now
        self.last_f, self.last_s, self.last_turn = F, S, N
        return moving

    def update(self, dt):
        self.expire()
        if not self.player:
            return
        susp = bool(self.flags & 2)
        moving = 0
        if (self.buttons & 7) == 1 and self.follow_start:
            if self.now - self.follow_start >= (100 if self.following else 750):
                if not susp:
                    g = self.pick(*self.cursor)
                    if g is not None:
                        self.send_dir(np.array(g[:2]) - self.pos, 768, 1, 0, 1)
                if not self.following:
                    self.cam(6, True)
                self.following = 1
                self.follow_start = self.nz()
        elif self.about:
            self.about = 0
            v = self.camera_look()
            self.set_turn(0.0)
            if not is_zero(v):
                self.send_dir(-v, 2, 1, 0, 1)
                self.face(-v)
        elif self.steering or not (self.steer[0] == 0 and self.steer[1] == 0):
            zero = self.steer[0] == 0 and self.steer[1] == 0
            if not susp and not zero and (self.steer_time == 0 or self.now - self.steer_time >= 16):
                if self.look[0] != 0 or self.look[1] != 0:
                    ang = math.atan2(self.look[1], self.look[0]) + math.atan2(self.steer[1], self.steer[0]) - HALF_PI
                    self.send_dir(np.array([math.cos(ang), math.sin(ang)]), 768, 1, 0, 1)
                self.steer_time = self.nz()
            if not self.steering:
                self.cam(3, True)
                self.steering = 1
            elif zero:
                self.face_camera()
                self.cam(3, False)
                self.send_stop()
                self.steering = 0
                self.steer_time = 0
        else:
            moving = self.keyboard(dt)
            if moving is None:
                return
        if self.about_time:
            if self.now - self.about_time < 500:
                moving = 1
            else:
                self.about_time = 0
        if moving and not self.kb_active:
            self.cam(4, True)
        elif not moving and self.kb_active:
            self.cam(4, False)
        self.kb_active = moving

    def suspend(self):
        self.flags |= 2
        self.auto = 0
        self.update(0.0)

    def set_steer(self, x, y):
        self.steer = np.array([x, y])
        self.flags &= ~2

    def move_target(self, x, y):
        d = np.array([x, y]) - self.cursor
        if float(d @ d) < 0.001:
            return
        self.cursor = np.array([x, y], dtype=np.float64)
        if self.buttons & 1:
            if not self.follow_start:
                self.follow_start = self.nz()
            self.flags &= ~2
            self.auto = 0

    def ground_click(self, x, y):
        if not self.player:
            return
        self.flags |= 2
        self.auto = 0
        self.update(0.0)
        self.flags &= ~2
        self.buttons |= 1
        self.cursor = np.array([x, y], dtype=np.float64)
        self.follow_start = self.nz()
        self.auto = self.about = self.about_time = 0
        g = self.pick(x, y)
        if g is None:
            return
        self.out('marker', '%g' % g[0], '%g' % g[1])
        self.send_point(g)

    def chord(self):
        if not self.player:
            return
        self.buttons |= 1
        self.flags &= ~2
        self.cursor = np.zeros(2)
        self.follow_start = self.about = self.about_time = self.auto = 0

    def left_up(self):
        self.buttons &= ~1
        self.cursor = np.zeros(2)
        self.follow_start = 0
        if not (self.flags & 2) and self.following:
            self.end_following()

    def set_buttons(self, mask, pressed):
        self.buttons = (self.buttons & 1) | (mask & 6)
        if pressed:
            self.flags &= ~2
        elif self.flags & 2:
            return
        if (self.buttons & 6) and self.following:
            self.end_following()

    def move_to_point(self, x, y, plane):
        if not self.player:
            return
        self.flags |= 2
        self.auto = 0
        self.update(0.0)
        self.send_point((x, y, plane))

    def screen_point(self, x, y):
        if not self.player:
            return
        g = self.pick(x, y)
        if g is not None:
            self.out('place', '%g' % g[0], '%g' % g[1])


# Steps: (op, args...). 'at' sets the clock, 'pos' the agent's position,
# 'look' the camera's look vector, 'down' an action's key (1 held, 0 not).
def frames(n, ms, dt=None, move=None):
    """n updates ms apart; move (dx, dy) shifts the agent before each."""
    steps = []
    for _ in range(n):
        steps.append(('tick', ms))
        if move:
            steps.append(('shift', move[0], move[1]))
        steps.append(('update', dt if dt is not None else ms / 1000.0))
    return steps


SCENARIOS = [
    ('DoubleTapWithin', [('enable', 7), ('tap', 1), ('press', 173), ('update', 0.016), ('release', 173),
                         ('tick', 150), ('press', 173), ('update', 0.016), ('tick', 100), ('release', 173),
                         ('update', 0.016), ('tick', 100), ('press', 183), ('update', 0.016)]),
    ('DoubleTapAfter', [('enable', 7), ('tap', 1), ('press', 173), ('update', 0.016), ('release', 173),
                        ('update', 0.016), ('tick', 250), ('press', 173), ('update', 0.016), ('release', 173),
                        ('update', 0.016)]),
    ('ThirdTapNewWindow', [('enable', 7), ('tap', 1), ('press', 173), ('tick', 50), ('press', 173),
                           ('update', 0.016), ('tick', 50), ('press', 173), ('update', 0.016), ('release', 173),
                           ('update', 0.016)]),
    ('BackwardTwiceAboutFace', [('enable', 7), ('tap', 1), ('look', 1, 0, -0.3), ('press', 172), ('tick', 100),
                                ('release', 172), ('press', 172), ('update', 0.016), ('tick', 100),
                                ('update', 0.016), ('tick', 450), ('update', 0.016)]),
    ('AboutFaceButtonHeld', [('enable', 7), ('tap', 1), ('buttons', 4, 1), ('press', 172), ('tick', 100),
                             ('release', 172), ('press', 172), ('update', 0.016), ('press', 177), ('update', 0.016)]),
    ('AboutFaceStanding', [('enable', 7), ('look', 0.6, 0.8, -0.2), ('press', 177), ('update', 0.016),
                           ('tick', 16), ('update', 0.016), ('tick', 600), ('update', 0.016)]),
    ('NoTapBackward', [('enable', 7), ('press', 172), ('update', 0.016), ('tick', 50), ('release', 172),
                       ('press', 172), ('update', 0.016)]),
    ('ReleaseRereadsOpposite', [('enable', 7), ('down', 172, 1), ('press', 173), ('update', 0.016),
                                ('tick', 16), ('release', 173), ('update', 0.016), ('down', 172, 0),
                                ('tick', 16), ('release', 172), ('update', 0.016), ('tick', 16),
                                ('update', 0.016)]),
    ('GroundClickAndFollow', [('enable', 7), ('click', 0.2, 0.3)] + frames(5, 100) +
     [('move', 0.4, 0.1)] + frames(6, 100, move=(0, 10)) + [('leftup',), ('update', 0.016)] + frames(2, 16)),
    ('ClickReleasedEarly', [('enable', 7), ('click', 0.2, 0.3)] + frames(3, 100) +
     [('leftup',)] + frames(3, 300)),
    ('SamePointTwice', [('enable', 7), ('click', 0.21, 0.31), ('leftup',), ('tick', 50), ('click', 0.21, 0.31),
                        ('leftup',), ('click', 0.25, 0.3), ('leftup',)]),
    ('ClickNoGround', [('enable', 7), ('click', 6, 0.3)] + frames(9, 100)),
    ('FollowEndsOnRightButton', [('enable', 7), ('click', -0.2, 0.3)] + frames(9, 100) +
     [('buttons', 4, 1), ('update', 0.016)]),
    ('LeftAndRightWalk', [('enable', 7), ('chord',), ('buttons', 4, 1), ('update', 0.016), ('tick', 16),
                          ('press', 162), ('update', 0.016), ('tick', 16), ('hold', 1), ('update', 0.016),
                          ('tick', 16), ('leftup',), ('buttons', 0, 0), ('update', 0.016)]),
    ('TurnStanding', [('enable', 7), ('press', 162)] + frames(3, 100) + [('release', 162)] + frames(2, 100)),
    ('TurnWhileWalking', [('enable', 7), ('press', 173), ('update', 0.016), ('press', 163)] +
     frames(14, 100) + [('release', 163)] + frames(1, 100)),
    ('TurnBusyStanding', [('enable', 7), ('busy', 1), ('press', 162)] + frames(2, 100) + [('busy', 0)] +
     frames(1, 100)),
    ('WalkStraightResends', [('enable', 7), ('press', 173), ('update', 0.016)] +
     frames(12, 100, move=(0, 60))),
    ('ThresholdEarlyAndLate', [('enable', 7), ('press', 173), ('update', 0.016)] +
     frames(2, 100) + [('face', 0.9, 0.1)] + frames(2, 100) + [('press', 146)] + frames(1, 100) +
     frames(6, 100)),
    ('LocalCorrection', [('enable', 7), ('press', 173), ('update', 0.016), ('tick', 60), ('face', 0.99, 0.14),
                         ('update', 0.016)]),
    ('StrafeAndDiagonals', [('enable', 7), ('press', 146), ('update', 0.016), ('tick', 16), ('press', 173),
                            ('update', 0.016), ('tick', 16), ('press', 172), ('update', 0.016), ('tick', 16),
                            ('press', 145), ('update', 0.016)]),
    ('OneStop', [('enable', 7), ('press', 173), ('update', 0.016), ('tick', 16), ('release', 173)] +
     frames(4, 16)),
    ('Suspension', [('enable', 7), ('press', 173), ('update', 0.016), ('tick', 16), ('suspend',), ('tick', 16),
                    ('press', 146), ('release', 146), ('update', 0.016), ('tick', 16), ('press', 183),
                    ('update', 0.016), ('movepoint', 50, 60, 2), ('update', 0.016), ('tick', 16),
                    ('press', 146), ('update', 0.016)]),
    ('Steering', [('enable', 7), ('look', 1, 0, -0.4), ('steer', 0, 1), ('update', 0.016), ('tick', 8),
                  ('update', 0.016), ('tick', 16), ('steer', 1, 1), ('update', 0.016), ('tick', 16),
                  ('steer', 0, 0), ('update', 0.016), ('tick', 16), ('update', 0.016)]),
    ('CameraModesInOrder', [('enable', 7), ('steer', 0, 1), ('update', 0.016), ('tick', 16), ('steer', 0, 0),
                            ('update', 0.016), ('tick', 16), ('press', 173), ('update', 0.016), ('tick', 16),
                            ('release', 173), ('update', 0.016), ('click', 0.1, 0.1)] + frames(9, 100) +
     [('leftup',), ('update', 0.016)]),
    ('DisabledSendsNothing', [('click', 0.2, 0.2), ('press', 173), ('update', 0.016), ('place', 0.1, 0.1),
                              ('movepoint', 5, 5, 0), ('enable', 7), ('update', 0.016)]),
    ('GameMasterPlacement', [('enable', 7), ('place', 0.1, -0.2), ('place', 7, 0)]),
    ('ZeroLookAboutFace', [('enable', 7), ('look', 0, 0, -1), ('press', 177), ('update', 0.016), ('tick', 16),
                           ('update', 0.016)]),
    ('ZeroFacingForward', [('enable', 7), ('look', 0, 0, -1), ('face', 0, 0), ('press', 173),
                           ('update', 0.016), ('tick', 100), ('update', 0.016), ('press', 146),
                           ('update', 0.016), ('press', 162), ('tick', 100), ('update', 0.1)]),
    ('ZeroCursorUnderFeet', [('enable', 7), ('click', 0, 0)] + frames(9, 100)),
    ('ZeroSteerLook', [('enable', 7), ('look', 0, 0, -1), ('steer', 0, 1), ('update', 0.016), ('tick', 16),
                       ('update', 0.016)]),
]


def begin(m):
    """A scenario starts with walking disabled, the doubles as new and the
    clock 10 s on; the walk state kept past a disable carries over."""
    m.disable()
    m.log = []
    m.now += 10000
    m.pos = np.array([0.0, 0.0])
    m.facing = np.array([0.0, 1.0])
    m.look = np.array([0.0, 1.0, -0.5])
    m.hold = m.busy = False
    m.keys_down = set()


def play(m, steps):
    begin(m)
    for st in steps:
        op, a = st[0], st[1:]
        if op == 'enable':
            m.enable(a[0])
        elif op == 'tap':
            m.double_tap(bool(a[0]))
        elif op == 'tick':
            m.now += a[0]
        elif op == 'press':
            m.press(a[0])
        elif op == 'release':
            m.release(a[0])
        elif op == 'down':
            (m.keys_down.add if a[1] else m.keys_down.discard)(a[0])
        elif op == 'update':
            m.update(a[0])
        elif op == 'look':
            m.look = np.array(a, dtype=np.float64)
        elif op == 'face':
            m.facing = np.array(a, dtype=np.float64)
        elif op == 'shift':
            m.pos = m.pos + np.array(a, dtype=np.float64)
        elif op == 'hold':
            m.hold = bool(a[0])
        elif op == 'busy':
            m.busy = bool(a[0])
        elif op == 'click':
            m.ground_click(*a)
        elif op == 'move':
            m.move_target(*a)
        elif op == 'leftup':
            m.left_up()
        elif op == 'chord':
            m.chord()
        elif op == 'buttons':
            m.set_buttons(a[0], bool(a[1]))
        elif op == 'steer':
            m.set_steer(*a)
        elif op == 'suspend':
            m.suspend()
        elif op == 'movepoint':
            m.move_to_point(*a)
        elif op == 'place':
            m.screen_point(*a)
        else:
            raise ValueError(op)
    return m.log


def main():
    out = ['// Generated by gen_walk_cases.py: walking scenarios and their requests.']
    m = Model()
    for name, steps in SCENARIOS:
        out.append('{"%s",' % name)
        out.append(' {' + ', '.join('{"%s", {%s}}' % (st[0], ', '.join('%r' % float(v) for v in st[1:]))
                                   for st in steps) + '},')
        log = play(m, steps)
        out.append(' {' + ', '.join('"%s"' % line for line in log) + '}},')
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
