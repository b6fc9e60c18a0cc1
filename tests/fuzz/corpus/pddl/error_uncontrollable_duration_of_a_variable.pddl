(define (domain d)
(:requirements :typing :durative-actions)
(:types loc)
(:predicates (located ?l - loc) (visited ?l - loc))
(:uncontrollable-durative-action move
  :parameters (?from ?to - loc)
  :duration (and (<= 2 ?from) (<= ?duration 7))
  :condition (at start (located ?from))
  :effect (at end (located ?to))))
