(define (domain d)
(:requirements :typing :durative-actions)
(:types loc)
(:predicates (located ?l - loc) (visited ?l - loc))
(:action move
  :parameters (?from ?to - loc)
  :precondition (located ?from)
  :effect (and (not (located ?from)) (located ?to))))
